// A card dragged from the bar into the screen: the bar starts the drag and forwards its moves
// and the release here. Every move maps the pointer into the overlay and finds the hover slot;
// the release drops the card into the shown view (DROP_TO_SPLIT through open card) or, near the
// bar, changes nothing. The overlay component renders the state.
import type { BarController, PointerInfo } from '../bar/barController';
import { overlayFrame, type Size } from '../bar/geometry';
import type { DockEntry, DropSlot } from '../model';
import type { DockStore } from '../state/dockStore';
import { getCurrentBarSize, type DockPosition } from '../state/settings';
import type { SettingsStore } from '../state/settingsStore';
import type { SyncController } from '../sync/controller';
import { droppedIntoScreen, hoverSlot, ultrawideOn, workRect } from './geometry';

export interface SplitDragState {
  hwnd: number;
  /** The pointer in overlay coordinates. */
  x: number;
  y: number;
  hover: DropSlot;
}

export interface SplitDragOptions {
  bar: BarController;
  store: DockStore;
  settings: SettingsStore;
  sync: SyncController;
  /** The screen's size for the ultrawide test; null when unknown. */
  screenSize?: () => Size | null;
}

function browserScreen(): Size | null {
  if (typeof window === 'undefined' || !window.screen) return null;
  return { width: window.screen.width, height: window.screen.height };
}

export class SplitDragController {
  private state: SplitDragState | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly bar: BarController;
  private readonly store: DockStore;
  private readonly settings: SettingsStore;
  private readonly sync: SyncController;
  private readonly screenSize: () => Size | null;

  constructor(options: SplitDragOptions) {
    this.bar = options.bar;
    this.store = options.store;
    this.settings = options.settings;
    this.sync = options.sync;
    this.screenSize = options.screenSize ?? browserScreen;
  }

  get = (): SplitDragState | null => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private set(state: SplitDragState | null): void {
    this.state = state;
    for (const listener of [...this.listeners]) listener();
  }

  /** Takes over the bar's split drag; a drag the bar ends (cancel, watchdog) clears the state. */
  attach(): () => void {
    this.bar.setSplitDragHandler({
      move: (card, pointer) => this.move(card, pointer),
      release: (card, pointer) => void this.release(card, pointer),
    });
    const unsubscribe = this.bar.subscribe(() => {
      if (this.state && this.bar.get().splitDrag === null) this.set(null);
    });
    return () => {
      unsubscribe();
      this.bar.setSplitDragHandler({});
    };
  }

  private hoverAt(x: number, y: number, overlay: Size): DropSlot {
    const position: DockPosition = this.settings.get().dockPosition;
    const m = this.bar.metrics();
    const ultrawide = ultrawideOn(this.settings.get().ultrawideLayout, this.screenSize(), { width: m.innerWidth, height: m.innerHeight });
    const rect = workRect(position, overlay, getCurrentBarSize());
    return hoverSlot(x, y, rect, this.store.get().tiledWindows.length, ultrawide);
  }

  /** Once per animation frame (the bar coalesces the moves). */
  move(card: DockEntry, pointer: PointerInfo): void {
    const m = this.bar.metrics();
    const frame = overlayFrame(this.settings.get().dockPosition, { width: m.innerWidth, height: m.innerHeight }, { width: m.availWidth, height: m.availHeight });
    const x = pointer.clientX + frame.offsetX;
    const y = pointer.clientY + frame.offsetY;
    this.set({ hwnd: card.hwnd, x, y, hover: this.hoverAt(x, y, frame) });
  }

  /** The window is the overlay by now: its inner size, no offset. Resolves when the drop is done. */
  async release(card: DockEntry, pointer: PointerInfo): Promise<void> {
    const m = this.bar.metrics();
    const window = { width: m.innerWidth, height: m.innerHeight };
    const hover = this.hoverAt(pointer.clientX, pointer.clientY, window);
    this.bar.suppressAnimations(500);
    this.set(null);
    const position = this.settings.get().dockPosition;
    if (!droppedIntoScreen(position, pointer.clientX, pointer.clientY, window, getCurrentBarSize())) {
      this.bar.returnToBar();
      this.bar.suppressAnimations(260);
      return;
    }
    const ok = await this.sync.openCard(card, { type: 'DROP_TO_SPLIT', draggedHwnd: card.hwnd, dropSlot: hover }, false);
    if (!ok || this.store.get().tiledWindows.length === 0) this.bar.returnToBar();
    this.bar.suppressAnimations(260);
  }
}
