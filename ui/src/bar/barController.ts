// The bar's interface state and gestures, outside React so that the rules can be
// tested with fake timers: notices, the context menu with the expand sequence number, the
// no-animation window, card gestures (press, Ctrl/Shift selection, swipe to close, merge drag,
// the start of a split drag), the flash, "Open last", the theme toggle and the panel slot.
// Components render the snapshot and forward pointer events.
import { t, type TranslationValues } from '../i18n';
import { cardTitle, shownCard, stripCards, type DockEntry, type DockModel } from '../model';
import type { DockStore } from '../state/dockStore';
import { currentBarThickness, isLightColor, isVertical, viewKey, type DockPosition } from '../state/settings';
import type { SettingsStore } from '../state/settingsStore';
import type { Invoke, SyncController } from '../sync/controller';
import {
  atDockEdge,
  menuPlacement,
  moved,
  noticePlacement,
  overlayOffset,
  pulledIntoScreen,
  swipeMeasure,
  swipeStarts,
  type MenuStyle,
  type Rect,
} from './geometry';
import { cardWindows, ctrlClick, emptySelection, keepPresent, selectable, shiftClick, type Selection, type SelectionNotice } from './selection';

export const NOTICE_MS = 4500;
export const FLASH_MS = 2000;
export const DEFAULT_NO_ANIMATION_MS = 320;
export const MENU_BLUR_GRACE_MS = 150;
export const DARK_DEFAULT = '#0d101a';
export const LIGHT_DEFAULT = '#f8fafc';

export type PanelKind = 'launcher' | 'settings';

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
  notice: { text: string; id: number } | null;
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

type GestureKind = 'pending' | 'moved' | 'reorder' | 'swipe' | 'split' | 'merge';

interface Gesture {
  card: DockEntry;
  start: PointerInfo;
  kind: GestureKind;
  mergeCapable: boolean;
  latest: PointerInfo;
  frameScheduled: boolean;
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

export class BarController {
  private snapshot: BarSnapshot = {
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
  };
  private readonly listeners = new Set<() => void>();
  readonly invoke: Invoke;
  readonly settings: SettingsStore;
  readonly store: DockStore;
  readonly sync: SyncController;
  private readonly frame: (callback: () => void) => void;
  readonly now: () => number;
  readonly metrics: () => WindowMetrics;

  /** Increased by every enlarge or shrink of the dock window. */
  expandSeq = 0;
  private menuPending = false;
  private noticeTimer: ReturnType<typeof setTimeout> | null = null;
  private noticeSeq = 0;
  private flashTimer: ReturnType<typeof setTimeout> | null = null;
  private flashSeqSeen = 0;
  private noAnimationTimer: ReturnType<typeof setTimeout> | null = null;
  private noAnimationUntil = 0;
  private gesture: Gesture | null = null;
  private mergeTimers: ReturnType<typeof setTimeout>[] = [];
  private splitHandler: SplitDragHandler = {};
  lastDark = DARK_DEFAULT;
  lastLight = LIGHT_DEFAULT;
  /** Where the bar and the banner are drawn; set by the components after layout. */
  barRect: Rect | null = null;
  noticeSize: { width: number; height: number } | null = null;
  private lastToastRect: string | undefined;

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

  private set(patch: Partial<BarSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  private send(command: string, args: Record<string, unknown> = {}): void {
    this.invoke(command, args).catch(() => undefined);
  }

  private position(): DockPosition {
    return this.settings.get().dockPosition;
  }

  private placementArgs(): { barHeight: number; position: DockPosition } {
    const position = this.position();
    return { barHeight: currentBarThickness(position), position };
  }

  private afterFrames(count: number, callback: () => void): void {
    if (count <= 0) callback();
    else this.frame(() => this.afterFrames(count - 1, callback));
  }

  /** Watches the model: the flash, "Open last" memory, the selection and an open menu. */
  attach(): () => void {
    return this.store.subscribe((next, previous) => this.onModel(next, previous));
  }

  private onModel(next: DockModel, previous: DockModel): void {
    const strip = stripCards(next);
    const selection = keepPresent(this.snapshot.selection, strip);
    if (selection !== this.snapshot.selection) this.set({ selection });
    if (this.snapshot.lastCollapsed && next.tiledWindows.length > 0) this.set({ lastCollapsed: null });
    const menu = this.snapshot.menu;
    if (menu && !strip.some((c) => c.hwnd === menu.hwnd)) this.closeMenu();

    if (next.cardFlash && next.cardFlash.seq !== this.flashSeqSeen) {
      this.flashSeqSeen = next.cardFlash.seq;
      this.showFlash(next.cardFlash.green, next.cardFlash.orange, false);
      return;
    }
    const shownNow = shownCard(next)?.hwnd ?? null;
    const shownBefore = shownCard(previous)?.hwnd ?? null;
    if (shownNow !== null && shownNow !== shownBefore) this.showFlash([shownNow], [], true);
  }

  private showFlash(green: number[], orange: number[], blue: boolean): void {
    if (this.flashTimer !== null) clearTimeout(this.flashTimer);
    this.set({ flash: { green, orange, blue, key: (this.snapshot.flash?.key ?? 0) + 1 } });
    this.flashTimer = setTimeout(() => {
      this.flashTimer = null;
      this.set({ flash: null });
    }, FLASH_MS);
  }

  // ---- Notices ------------------------------------------------------------------------------

  showNotice = (text: string): void => {
    if (this.noticeTimer !== null) clearTimeout(this.noticeTimer);
    this.noticeSeq += 1;
    this.set({ notice: { text, id: this.noticeSeq } });
    this.noticeTimer = setTimeout(() => this.hideNotice(), NOTICE_MS);
  };

  notice(key: string, values?: TranslationValues): void {
    this.showNotice(t(key, values));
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

  private sendToastRect(rect: [number, number, number, number] | null): void {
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

  openPanel(kind: PanelKind): void {
    if (!this.panelAvailable(kind)) {
      console.info(`[bar] no ${kind} panel yet`);
      return;
    }
    if (this.snapshot.menu || this.menuPending) this.dropMenu();
    this.enlarge(() => this.set({ panel: kind }));
  }

  closePanel(): void {
    if (!this.snapshot.panel) return;
    this.set({ panel: null });
    this.shrinkDock();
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

  /** The window lost focus: a menu open for 150 ms or more closes; a gesture is cancelled. */
  onBlur = (): void => {
    const menu = this.snapshot.menu;
    if (menu && this.now() - menu.openedAt >= MENU_BLUR_GRACE_MS) this.closeMenu();
    this.cancelGesture();
  };

  onEscape = (): void => {
    if (this.snapshot.menu || this.menuPending) this.closeMenu();
    if (this.snapshot.selection.cards.length > 0 || this.snapshot.selection.anchor !== null) this.set({ selection: emptySelection });
  };

  // ---- Selection and merging ----------------------------------------------------------------

  private selectionNotice(notice: SelectionNotice | null): void {
    if (!notice) return;
    if ('admin' in notice) this.notice('notice.adminBlocked', { title: notice.admin.title });
    else this.notice(notice.key, notice.values);
  }

  strip(): DockEntry[] {
    return stripCards(this.store.get());
  }

  click(card: DockEntry, modifiers: { ctrl?: boolean; shift?: boolean }): void {
    if (modifiers.ctrl) {
      const result = ctrlClick(this.snapshot.selection, card, this.strip());
      this.set({ selection: result.selection });
      this.selectionNotice(result.notice);
      return;
    }
    if (modifiers.shift) {
      const result = shiftClick(this.snapshot.selection, card, this.strip());
      this.set({ selection: result.selection });
      this.selectionNotice(result.notice);
      return;
    }
    const hadMany = this.snapshot.selection.cards.length >= 2;
    this.set({ selection: emptySelection });
    if (hadMany) this.hideNotice();
    if (shownCard(this.store.get())?.hwnd === card.hwnd) void this.sync.minimiseShown();
    else void this.sync.openWithClick(card);
  }

  /** Merge the selection (also the menu entry "Open these as a view"). */
  mergeSelection(): void {
    const strip = this.strip();
    const taken = this.snapshot.selection.cards.filter((h) => strip.some((c) => c.hwnd === h));
    this.set({ selection: emptySelection });
    const cards = taken.map((h) => strip.find((c) => c.hwnd === h)).filter((c): c is DockEntry => c !== undefined);
    const windows = cards.flatMap(cardWindows);
    if (cards.length < 2 || windows.length > 4) return;
    const key = viewKey(windows.map((w) => w.hwnd));
    this.sync.locks.geometryCache.delete(key);
    this.sync.locks.remove(key);
    const shown = shownCard(this.store.get());
    if (shown && taken.includes(shown.hwnd)) this.store.dispatch({ type: 'MINIMIZE_ALONE' });
    const next = this.store.dispatch({ type: 'GROUP_CARDS', cardHwnds: taken });
    const members = new Set(windows.map((w) => w.hwnd));
    const group = next.dockWindows.find(
      (c) => c.is_group === true && (c.group_items ?? []).length === members.size && (c.group_items ?? []).every((m) => members.has(m.hwnd)),
    );
    if (group) void this.sync.openWithClick(group);
  }

  // ---- Gestures on a card -------------------------------------------------------------------

  press(card: DockEntry, pointer: PointerInfo, onHeaderButton = false): void {
    this.cancelGesture();
    if ((pointer.button ?? 0) !== 0 || onHeaderButton) return;
    const selection = this.snapshot.selection.cards;
    this.gesture = {
      card,
      start: pointer,
      latest: pointer,
      kind: 'pending',
      mergeCapable: selection.length >= 2 && selection.includes(card.hwnd),
      frameScheduled: false,
    };
    this.set({ pressed: card.hwnd });
  }

  /** Pointer moves are coalesced to one state update per animation frame. */
  move(pointer: PointerInfo): void {
    const gesture = this.gesture;
    if (!gesture) return;
    gesture.latest = pointer;
    if (gesture.frameScheduled) return;
    gesture.frameScheduled = true;
    this.frame(() => {
      gesture.frameScheduled = false;
      if (this.gesture === gesture) this.applyMove(gesture, gesture.latest);
    });
  }

  /** Whether the gesture may turn into a reorder drag along the strip (the component starts it). */
  mayReorder(): boolean {
    const gesture = this.gesture;
    if (!gesture || gesture.kind !== 'moved' || gesture.mergeCapable || this.snapshot.splitDrag || this.snapshot.merge) return false;
    // Only a movement along the strip reorders; one across it may still become a swipe or a split drag.
    const dx = gesture.latest.clientX - gesture.start.clientX;
    const dy = gesture.latest.clientY - gesture.start.clientY;
    const [along, across] = this.vertical() ? [dy, dx] : [dx, dy];
    return Math.abs(along) >= 6 && Math.abs(along) > Math.abs(across);
  }

  /** The strip took the gesture over as a reorder drag; no other kind starts any more. */
  beginReorder(): void {
    if (this.gesture) this.gesture.kind = 'reorder';
  }

  private applyMove(gesture: Gesture, pointer: PointerInfo): void {
    const dx = pointer.clientX - gesture.start.clientX;
    const dy = pointer.clientY - gesture.start.clientY;
    const position = this.position();
    if (gesture.mergeCapable) {
      if (gesture.kind === 'pending' && moved(dx, dy)) this.startMerge(gesture, pointer);
      else if (gesture.kind === 'merge') this.updateMerge(pointer, pulledIntoScreen(position, dx, dy));
      return;
    }
    const sdx = pointer.screenX - gesture.start.screenX;
    const sdy = pointer.screenY - gesture.start.screenY;
    if (gesture.kind === 'pending' || gesture.kind === 'moved') {
      if (swipeStarts(position, sdx, sdy)) gesture.kind = 'swipe';
      else if (this.canSplitDrag(gesture.card) && pulledIntoScreen(position, dx, dy)) {
        gesture.kind = 'split';
        this.startSplitDrag(gesture.card);
      } else if (moved(dx, dy)) gesture.kind = 'moved';
    }
    if (gesture.kind === 'swipe') {
      const m = this.metrics();
      const measure = swipeMeasure(position, sdx, sdy, atDockEdge(position, pointer, m));
      this.set({ swipe: { hwnd: gesture.card.hwnd, count: cardWindows(gesture.card).length, ...measure } });
    } else if (gesture.kind === 'split') {
      this.splitHandler.move?.(gesture.card, pointer);
    }
  }

  private canSplitDrag(card: DockEntry): boolean {
    return card.is_group !== true && !card.is_elevated && shownCard(this.store.get())?.hwnd !== card.hwnd;
  }

  release(pointer: PointerInfo): void {
    const gesture = this.gesture;
    if (!gesture) return;
    this.applyMove(gesture, pointer);
    this.gesture = null;
    this.set({ pressed: null });
    const dx = pointer.clientX - gesture.start.clientX;
    const dy = pointer.clientY - gesture.start.clientY;
    switch (gesture.kind) {
      case 'swipe': {
        const armed = this.snapshot.swipe?.armed === true;
        this.set({ swipe: null });
        if (armed) void this.sync.closeCard(gesture.card);
        return;
      }
      case 'split':
        this.endSplitDrag(gesture.card, pointer);
        return;
      case 'merge':
        if (this.snapshot.merge?.armed) {
          this.set({ merge: null });
          this.mergeSelection();
        } else this.flyBack();
        return;
      case 'moved':
      case 'reorder':
        return;
      default:
        if (moved(dx, dy)) return;
        this.click(gesture.card, { ctrl: pointer.ctrlKey === true || pointer.metaKey === true, shift: pointer.shiftKey === true });
    }
  }

  cancelGesture = (): void => {
    const gesture = this.gesture;
    if (!gesture) return;
    this.gesture = null;
    this.set({ pressed: null });
    if (gesture.kind === 'swipe') this.set({ swipe: null });
    else if (gesture.kind === 'split') this.cancelSplitDrag();
    else if (gesture.kind === 'merge') this.flyBack();
  };

  // ---- Merge drag ---------------------------------------------------------------------------

  /** Card centres in bar-window coordinates, measured by the strip component. */
  private cardCentre: (hwnd: number) => { x: number; y: number } | null = () => null;

  setCardCentre(measure: (hwnd: number) => { x: number; y: number } | null): void {
    this.cardCentre = measure;
  }

  setBarRect(rect: Rect | null): void {
    this.barRect = rect;
  }

  setNoticeSize(size: { width: number; height: number } | null): void {
    this.noticeSize = size;
  }

  private overlayShift(): { x: number; y: number } {
    const m = this.metrics();
    return overlayOffset(this.position(), { width: m.innerWidth, height: m.innerHeight }, { width: m.availWidth, height: m.availHeight });
  }

  private startMerge(gesture: Gesture, pointer: PointerInfo): void {
    gesture.kind = 'merge';
    const shift = this.overlayShift();
    const items = this.snapshot.selection.cards.map((hwnd) => {
      const centre = this.cardCentre(hwnd) ?? { x: pointer.clientX, y: pointer.clientY };
      return { hwnd, x: centre.x + shift.x, y: centre.y + shift.y };
    });
    this.sync.covered = false;
    this.suppressAnimations(360);
    this.send('set_dock_fullscreen_overlay', { fullscreen: true, ...this.placementArgs() });
    this.mergeTimers.push(setTimeout(() => this.suppressAnimations(240), 360));
    this.set({ merge: { items, pointer: { x: pointer.clientX + shift.x, y: pointer.clientY + shift.y }, armed: false, returning: false } });
  }

  private updateMerge(pointer: PointerInfo, armed: boolean): void {
    const merge = this.snapshot.merge;
    if (!merge || merge.returning) return;
    const shift = this.overlayShift();
    this.set({ merge: { ...merge, pointer: { x: pointer.clientX + shift.x, y: pointer.clientY + shift.y }, armed } });
  }

  private flyBack(): void {
    const merge = this.snapshot.merge;
    if (!merge) return;
    this.set({ merge: { ...merge, returning: true, armed: false } });
    this.mergeTimers.push(
      setTimeout(() => {
        this.set({ merge: null });
        this.suppressAnimations(360);
        this.send('dock_manager_to_top', this.placementArgs());
        this.mergeTimers.push(setTimeout(() => this.suppressAnimations(240), 360));
      }, 260),
    );
  }

  // ---- Split drag: the start; the drop belongs to the split module ------------------------------

  setSplitDragHandler(handler: SplitDragHandler): void {
    this.splitHandler = handler;
  }

  splitDragStartedAt = (): number | null => this.snapshot.splitDrag?.startedAt ?? null;

  private startSplitDrag(card: DockEntry): void {
    this.sync.covered = false;
    this.suppressAnimations(360);
    this.send('set_dock_fullscreen_overlay', { fullscreen: true, ...this.placementArgs() });
    setTimeout(() => this.suppressAnimations(240), 360);
    this.set({ splitDrag: { hwnd: card.hwnd, startedAt: this.now() } });
  }

  private endSplitDrag(card: DockEntry, pointer: PointerInfo): void {
    if (this.splitHandler.release) {
      this.set({ splitDrag: null });
      this.splitHandler.release(card, pointer);
      this.sync.flushDeferred();
      return;
    }
    // Without the split module a drop changes nothing and returns the bar to its size.
    this.suppressAnimations(500);
    this.set({ splitDrag: null });
    this.sync.covered = false;
    this.send('dock_manager_to_top', this.placementArgs());
    this.suppressAnimations(260);
    this.sync.flushDeferred();
  }

  /** Cancel: pointer cancel, focus loss, a new press. */
  cancelSplitDrag = (): void => {
    if (!this.snapshot.splitDrag) return;
    this.suppressAnimations(360);
    this.set({ splitDrag: null });
    if (!this.isOccupied()) {
      this.sync.covered = false;
      this.send('dock_manager_to_top', this.placementArgs());
      this.suppressAnimations(240);
    }
    this.sync.flushDeferred();
  };

  /** Dock minimised during a drag, or the watchdog: dropped without any command. */
  dropSplitDragQuietly = (): void => {
    if (this.gesture?.kind === 'split') this.gesture = null;
    if (this.snapshot.splitDrag) this.set({ splitDrag: null, pressed: null });
  };

  // ---- Toolbar actions ----------------------------------------------------------------------

  setRefreshing = (refreshing: boolean): void => {
    if (this.snapshot.refreshing !== refreshing) this.set({ refreshing });
  };

  rememberCollapsed = (handles: number[]): void => {
    this.set({ lastCollapsed: handles });
  };

  /** The card holding exactly the last collapsed view, when nothing is shown. */
  openLastCard(): DockEntry | null {
    const handles = this.snapshot.lastCollapsed;
    const model = this.store.get();
    if (!handles || model.tiledWindows.length > 0) return null;
    const key = handles.join(',');
    return (
      model.dockWindows.find(
        (c) =>
          cardWindows(c)
            .map((w) => w.hwnd)
            .sort((a, b) => a - b)
            .join(',') === key,
      ) ?? null
    );
  }

  /** Remembers the current colour as the last dark or light one (at every render). */
  rememberColour(colour: string): void {
    if (isLightColor(colour)) this.lastLight = colour;
    else this.lastDark = colour;
  }

  toggleTheme(): void {
    const colour = this.settings.get().dockBackgroundColor;
    this.settings.update({ dockBackgroundColor: isLightColor(colour) ? this.lastDark : this.lastLight });
  }

  runControl(command: 'start_screen_snip' | 'start_screen_record' | 'minimize_manager' | 'close_manager'): void {
    const failure = { start_screen_snip: 'ctrl.snipFailed', start_screen_record: 'ctrl.recordFailed' } as const;
    this.invoke(command, {}).catch(() => {
      if (command === 'start_screen_snip' || command === 'start_screen_record') this.notice(failure[command]);
    });
  }

  /** Hide an application (menu entry). */
  hideApplication(win: DockEntry, entry: { key: string; name: string; icon: string | null }, appKeyOf: (w: DockEntry) => string): void {
    if (entry.key === '') return;
    const settings = this.settings.get();
    if (!settings.ignoredApps.some((app) => app.key === entry.key)) {
      this.settings.update({ ignoredApps: [...settings.ignoredApps, entry] });
    }
    this.sync.dropApplication(appKeyOf, entry.key);
    this.notice('notice.appIgnored', { name: entry.name });
    void win;
  }

  vertical(): boolean {
    return isVertical(this.position());
  }

  /** Tooltip title of a card, in the current language. */
  titleOf(card: DockEntry): string {
    return cardTitle(card);
  }

  selectable(card: DockEntry): boolean {
    return selectable(card);
  }

  stop(): void {
    for (const timer of [this.noticeTimer, this.flashTimer, this.noAnimationTimer, ...this.mergeTimers]) if (timer !== null) clearTimeout(timer);
  }
}
