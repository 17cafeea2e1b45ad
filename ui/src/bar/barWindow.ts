// The bar's interface state that concerns the dock window itself: the snapshot React renders,
// notices with their toast rectangle, the no-animation window, enlarging and shrinking the
// window with the expand sequence number, the panel slot and the context menu. Card gestures
// build on it in barController.ts.
import { t, type TranslationValues } from '../i18n';
import type { DockStore } from '../state/dockStore';
import { currentBarThickness, type DockPosition } from '../state/settings';
import type { SettingsStore } from '../state/settingsStore';
import type { Invoke, SyncController } from '../sync/controller';
import type { DockEntry } from '../model';
import { menuPlacement, noticePlacement, type MenuStyle, type Rect } from './geometry';
import { emptySelection, SELECTION_NOTICE_KEYS, type Selection } from './selection';
import { noticeKind, type NoticeKind } from './notices';
import type { PageCommand } from '../native/commands';

export const NOTICE_MS = 4500;
export const FLASH_MS = 2000;
export const DEFAULT_NO_ANIMATION_MS = 320;
export const MENU_BLUR_GRACE_MS = 150;
export const DARK_DEFAULT = '#0d101a';
export const LIGHT_DEFAULT = '#f8fafc';

export type PanelKind = 'launcher' | 'settings';

/** What a panel's module adds to opening and closing it. */
export interface PanelHooks {
  /** Runs when the panel starts to open, before the window is enlarged. */
  opening?(): void;
  /** Closes the panel its own way instead of the plain close and shrink. */
  close?(): void;
}

/** How `dismissPanel` closes a panel. */
export interface PanelDismissal {
  /** Closes only this panel: nothing happens when another one or none is open. */
  only?: PanelKind;
  /** How long animations stay suppressed from the moment the panel closes (default 360 ms). */
  noAnimationMs?: number;
  /**
   * The shrink only clears the expanded flag, with 260 ms without animation, instead of the
   * dock window's full shrink (320 ms without animation, then 260 ms more).
   */
  quickShrink?: boolean;
  /** Runs right after the shrink. */
  afterShrink?: () => void;
}

export interface MenuState {
  hwnd: number;
  position: DockPosition;
  style: MenuStyle;
  openedAt: number;
}

export interface SwipeState {
  hwnd: number;
  count: number;
  pull: number;
  progress: number;
  armed: boolean;
}

export interface MergeItem {
  hwnd: number;
  /** Centre of the card where the drag started, in bar-window coordinates. */
  x: number;
  y: number;
}

export interface MergeState {
  items: MergeItem[];
  pointer: { x: number; y: number };
  armed: boolean;
  returning: boolean;
}

export interface FlashState {
  green: number[];
  orange: number[];
  blue: boolean;
  key: number;
}

export interface BarSnapshot {
  menu: MenuState | null;
  /** The text as shown when raised; a catalogue notice also keeps its key, so it follows a language switch. */
  notice: { text: string; key: string | null; values?: TranslationValues; kind: NoticeKind; id: number } | null;
  swipe: SwipeState | null;
  selection: Selection;
  merge: MergeState | null;
  flash: FlashState | null;
  lastCollapsed: number[] | null;
  noAnimation: boolean;
  panel: PanelKind | null;
  refreshing: boolean;
  splitDrag: { hwnd: number; startedAt: number } | null;
  pressed: number | null;
  /** The first list of windows arrived; before it an empty strip is loading, not empty. */
  listed: boolean;
}

export interface PointerInfo {
  button?: number;
  clientX: number;
  clientY: number;
  screenX: number;
  screenY: number;
  ctrlKey?: boolean;
  shiftKey?: boolean;
  metaKey?: boolean;
}

export interface WindowMetrics {
  innerWidth: number;
  innerHeight: number;
  screenX: number;
  screenY: number;
  outerWidth: number;
  outerHeight: number;
  availWidth: number;
  availHeight: number;
  devicePixelRatio: number;
}

/**
 * What happens while a card is dragged into the screen. The bar starts it; the
 * drop zones, the hover slot and the drop belong to the split module, which replaces this.
 */
export interface SplitDragHandler {
  move?(card: DockEntry, pointer: PointerInfo): void;
  release?(card: DockEntry, pointer: PointerInfo): void;
}

export interface BarOptions {
  invoke: Invoke;
  settings: SettingsStore;
  store: DockStore;
  sync: SyncController;
  frame?: (callback: () => void) => void;
  now?: () => number;
  metrics?: () => WindowMetrics;
}


function browserMetrics(): WindowMetrics {
  if (typeof window === 'undefined') {
    return { innerWidth: 1280, innerHeight: 165, screenX: 0, screenY: 0, outerWidth: 1280, outerHeight: 165, availWidth: 1280, availHeight: 720, devicePixelRatio: 1 };
  }
  return {
    innerWidth: window.innerWidth,
    innerHeight: window.innerHeight,
    screenX: window.screenX,
    screenY: window.screenY,
    outerWidth: window.outerWidth,
    outerHeight: window.outerHeight,
    availWidth: window.screen?.availWidth ?? window.innerWidth,
    availHeight: window.screen?.availHeight ?? window.innerHeight,
    devicePixelRatio: window.devicePixelRatio || 1,
  };
}

function browserFrame(callback: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => callback());
  else setTimeout(callback, 16);
}

export class BarWindow {
  protected snapshot: BarSnapshot = {
    menu: null,
    notice: null,
    swipe: null,
    selection: emptySelection,
    merge: null,
    flash: null,
    lastCollapsed: null,
    noAnimation: false,
    panel: null,
    refreshing: false,
    splitDrag: null,
    pressed: null,
    listed: false,
  };
  private readonly listeners = new Set<() => void>();
  readonly invoke: Invoke;
  readonly settings: SettingsStore;
  readonly store: DockStore;
  readonly sync: SyncController;
  protected readonly frame: (callback: () => void) => void;
  readonly now: () => number;
  readonly metrics: () => WindowMetrics;

  /** Increased by every enlarge or shrink of the dock window. */
  expandSeq = 0;
  protected menuPending = false;
  protected noticeTimer: ReturnType<typeof setTimeout> | null = null;
  protected noticeSeq = 0;
  protected noAnimationTimer: ReturnType<typeof setTimeout> | null = null;
  protected noAnimationUntil = 0;
  /** Where the bar and the banner are drawn; set by the components after layout. */
  barRect: Rect | null = null;
  noticeSize: { width: number; height: number } | null = null;
  protected lastToastRect: string | undefined;

  constructor(options: BarOptions) {
    this.invoke = options.invoke;
    this.settings = options.settings;
    this.store = options.store;
    this.sync = options.sync;
    this.frame = options.frame ?? browserFrame;
    this.now = options.now ?? (() => Date.now());
    this.metrics = options.metrics ?? browserMetrics;
  }

  // ---- Snapshot for React -------------------------------------------------------------------

  get = (): BarSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  protected set(patch: Partial<BarSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  protected send(command: PageCommand, args: Record<string, unknown> = {}): void {
    this.invoke(command, args).catch(() => undefined);
  }

  protected position(): DockPosition {
    return this.settings.get().dockPosition;
  }

  protected placementArgs(): { barHeight: number; position: DockPosition } {
    const position = this.position();
    return { barHeight: currentBarThickness(position), position };
  }

  protected afterFrames(count: number, callback: () => void): void {
    if (count <= 0) callback();
    else this.frame(() => this.afterFrames(count - 1, callback));
  }


  // ---- Notices ------------------------------------------------------------------------------

  /** A notice whose text is not in the catalogue (a sign-in error's message). */
  showNotice = (text: string, kind: NoticeKind = 'info'): void => {
    this.raise({ text, key: null, kind, id: 0 });
  };

  /** A catalogue notice: its kind follows from the key, its text from the current language. */
  notice = (key: string, values?: TranslationValues): void => {
    this.raise({ text: t(key, values), key, ...(values ? { values } : {}), kind: noticeKind(key), id: 0 });
  };

  private raise(notice: NonNullable<BarSnapshot['notice']>): void {
    if (this.noticeTimer !== null) clearTimeout(this.noticeTimer);
    this.noticeSeq += 1;
    this.set({ notice: { ...notice, id: this.noticeSeq } });
    this.noticeTimer = setTimeout(() => this.hideNotice(), NOTICE_MS);
  }

  hideNotice = (): void => {
    if (this.noticeTimer !== null) clearTimeout(this.noticeTimer);
    this.noticeTimer = null;
    if (this.snapshot.notice) this.set({ notice: null });
    this.placeNotice();
  };

  /**
   * Places the banner from the bar's rectangle and the banner's size (measured after layout)
   * and sends the toast rectangle; with no notice the rectangle is null. Returns the place.
   */
  placeNotice(): { left: number; top: number } | null {
    const size = this.noticeSize;
    if (!this.snapshot.notice || !size || !this.barRect) {
      this.sendToastRect(null);
      return null;
    }
    const m = this.metrics();
    const place = noticePlacement(this.position(), this.barRect, size, { width: m.innerWidth, height: m.innerHeight }, m.devicePixelRatio);
    this.sendToastRect(place.rect);
    return { left: place.left, top: place.top };
  }

  protected sendToastRect(rect: [number, number, number, number] | null): void {
    const key = JSON.stringify(rect);
    if (key === this.lastToastRect && rect !== null) return;
    this.lastToastRect = key;
    this.send('set_dock_toast_rect', { rect });
  }

  // ---- No-animation window, enlarge and shrink ----------------------------------------------

  suppressAnimations = (ms: number = DEFAULT_NO_ANIMATION_MS): void => {
    const until = this.now() + ms;
    if (until <= this.noAnimationUntil && this.snapshot.noAnimation) return;
    this.noAnimationUntil = Math.max(until, this.noAnimationUntil);
    if (!this.snapshot.noAnimation) this.set({ noAnimation: true });
    if (this.noAnimationTimer !== null) clearTimeout(this.noAnimationTimer);
    this.noAnimationTimer = setTimeout(() => {
      this.noAnimationTimer = null;
      this.noAnimationUntil = 0;
      this.set({ noAnimation: false });
    }, this.noAnimationUntil - this.now());
  };

  /** Enlarges the dock window, then runs `open` unless a newer enlarge or shrink started. */
  enlarge(open: () => void): void {
    const seq = ++this.expandSeq;
    this.suppressAnimations(360);
    this.send('set_dock_expanded', { expanded: true, ...this.placementArgs() });
    this.afterFrames(2, () => {
      if (seq !== this.expandSeq) return;
      this.suppressAnimations(220);
      open();
    });
  }

  shrinkDock = (): void => {
    this.expandSeq += 1;
    this.suppressAnimations(320);
    this.send('set_dock_expanded', { expanded: false, ...this.placementArgs() });
    setTimeout(() => this.suppressAnimations(260), 320);
  };

  // ---- Panels (launcher, settings: filled by their own modules) ------------------------------

  isOccupied = (): boolean => this.snapshot.menu !== null || this.menuPending || this.snapshot.panel !== null;

  /** Which panels exist (registered by the launcher and settings modules); the others do not open. */
  panelAvailable: (kind: PanelKind) => boolean = () => true;

  private readonly panelHooks = new Map<PanelKind, PanelHooks>();

  setPanelHooks(kind: PanelKind, hooks: PanelHooks): void {
    this.panelHooks.set(kind, hooks);
  }

  openPanel(kind: PanelKind): void {
    if (!this.panelAvailable(kind)) {
      console.info(`[bar] no ${kind} panel yet`);
      return;
    }
    this.panelHooks.get(kind)?.opening?.();
    if (this.snapshot.menu || this.menuPending) this.dropMenu();
    this.enlarge(() => this.set({ panel: kind }));
  }

  closePanel(): void {
    if (!this.snapshot.panel) return;
    const close = this.panelHooks.get(this.snapshot.panel)?.close;
    if (close) {
      close();
      return;
    }
    this.set({ panel: null });
    this.shrinkDock();
  }

  /**
   * Closes a panel at once and, one animation frame later unless a newer enlarge or shrink has
   * started by then, shrinks the window to its bar. See `PanelDismissal` for what callers choose.
   */
  dismissPanel({ only, noAnimationMs = 360, quickShrink = false, afterShrink }: PanelDismissal = {}): void {
    if (only !== undefined && this.snapshot.panel !== only) return;
    const seq = ++this.expandSeq;
    this.suppressAnimations(noAnimationMs);
    if (this.snapshot.panel) this.set({ panel: null });
    this.afterFrames(1, () => {
      if (seq !== this.expandSeq) return;
      if (quickShrink) {
        this.send('set_dock_expanded', { expanded: false, ...this.placementArgs() });
        this.suppressAnimations(260);
      } else {
        this.shrinkDock();
      }
      afterShrink?.();
    });
  }

  togglePanel(kind: PanelKind): void {
    if (this.snapshot.panel === kind) this.closePanel();
    else this.openPanel(kind);
  }

  // ---- Context menu -------------------------------------------------------------------------

  openMenu(card: DockEntry, x: number, y: number): void {
    if (this.snapshot.splitDrag) return;
    const m = this.metrics();
    const position = this.position();
    const style = menuPlacement(position, x, y, m.innerWidth, m.innerHeight);
    if (this.snapshot.panel) this.set({ panel: null });
    this.menuPending = true;
    this.enlarge(() => {
      this.menuPending = false;
      this.set({ menu: { hwnd: card.hwnd, position, style, openedAt: this.now() } });
    });
  }

  /** Closing: newer sequence, 260 ms without animation, menu removed, one frame, shrink. */
  closeMenu = (): void => {
    if (!this.snapshot.menu && !this.menuPending) return;
    this.dropMenu();
    this.afterFrames(1, () => this.shrinkDock());
  };

  /** Removes the menu without shrinking (entries whose operation shrinks by its own rules). */
  dropMenu = (): void => {
    this.expandSeq += 1;
    this.menuPending = false;
    this.suppressAnimations(260);
    if (this.snapshot.menu) this.set({ menu: null });
  };


  onEscape = (): void => {
    if (this.snapshot.menu || this.menuPending) this.closeMenu();
    if (this.snapshot.selection.cards.length > 0 || this.snapshot.selection.anchor !== null) {
      this.set({ selection: emptySelection });
      const key = this.snapshot.notice?.key;
      if (key && SELECTION_NOTICE_KEYS.has(key)) this.hideNotice();
    }
  };
}
