// Card gestures and the bar's actions: the flash, selection and merging, press/move/release
// with swipe to close, the merge drag, the start of a split drag, "Open last", the theme
// toggle and the controls. Rules live here, outside React, so they can be tested with fake
// timers; components render the snapshot and forward pointer events.
import { cardTitle, shownCard, stripCards, type DockEntry, type DockModel } from '../model';
import { appKey, viewKey } from '../model/keys';
import { isLightColor } from '../state/palette';
import { hiddenAppEntry, isVertical, type DockPosition } from '../state/settings';
import {
  BarWindow,
  DARK_DEFAULT,
  FLASH_MS,
  LIGHT_DEFAULT,
  MENU_BLUR_GRACE_MS,
  type PointerInfo,
  type SplitDragHandler,
} from './barWindow';
import { atDockEdge, moved, overlayFrame, pulledIntoScreen, swipeMeasure, swipeStarts, type Rect } from './geometry';
import { cardWindows, ctrlClick, emptySelection, keepPresent, selectable, shiftClick, type SelectionNotice } from './selection';

export * from './barWindow';

/** The merge hint names the way into the screen from the dock's edge. */
const MERGE_HINTS: Record<DockPosition, string> = {
  bottom: 'notice.mergeHint',
  top: 'notice.mergeHintDown',
  left: 'notice.mergeHintRight',
  right: 'notice.mergeHintLeft',
};

type GestureKind = 'pending' | 'moved' | 'reorder' | 'swipe' | 'split' | 'merge';

interface Gesture {
  card: DockEntry;
  start: PointerInfo;
  kind: GestureKind;
  mergeCapable: boolean;
  latest: PointerInfo;
  frameScheduled: boolean;
}

export class BarController extends BarWindow {
  private flashTimer: ReturnType<typeof setTimeout> | null = null;
  private flashSeqSeen = 0;
  private gesture: Gesture | null = null;
  private mergeTimers: ReturnType<typeof setTimeout>[] = [];
  private splitHandler: SplitDragHandler = {};
  lastDark = DARK_DEFAULT;
  lastLight = LIGHT_DEFAULT;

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

  /** The window lost focus: a menu open for 150 ms or more closes; a gesture is cancelled. */
  onBlur = (): void => {
    const menu = this.snapshot.menu;
    if (menu && this.now() - menu.openedAt >= MENU_BLUR_GRACE_MS) this.closeMenu();
    this.cancelGesture();
  };

  // ---- Selection and merging ----------------------------------------------------------------

  private selectionNotice(notice: SelectionNotice | null): void {
    if (!notice) return;
    if ('admin' in notice) this.notice('notice.adminBlocked', { title: notice.admin.title });
    else if (notice.key === 'notice.mergeHint') this.notice(MERGE_HINTS[this.position()], notice.values);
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

  /** Merge the selection (also the menu entry "Open these as a view"); whether a view opens. */
  mergeSelection(): boolean {
    const strip = this.strip();
    const taken = this.snapshot.selection.cards.filter((h) => strip.some((c) => c.hwnd === h));
    this.set({ selection: emptySelection });
    const cards = taken.map((h) => strip.find((c) => c.hwnd === h)).filter((c): c is DockEntry => c !== undefined);
    const windows = cards.flatMap(cardWindows);
    if (cards.length < 2 || windows.length > 4) return false;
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
    if (!group) return false;
    void this.sync.openWithClick(group);
    return true;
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
      if (gesture.kind === 'merge') this.updateMerge(pointer, pulledIntoScreen(position, dx, dy));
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
          // A selected window closed during the drag leaves nothing to open: the bar comes back
          // from the full-screen overlay as after a drag released on the bar.
          if (!this.mergeSelection()) this.mergeReturned();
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
    const frame = overlayFrame(this.position(), { width: m.innerWidth, height: m.innerHeight }, { width: m.availWidth, height: m.availHeight });
    return { x: frame.offsetX, y: frame.offsetY };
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
        this.mergeReturned();
      }, 260),
    );
  }

  /** The full-screen overlay of a merge drag gives way to the bar. */
  private mergeReturned(): void {
    this.suppressAnimations(360);
    this.send('dock_manager_to_top', this.placementArgs());
    this.mergeTimers.push(setTimeout(() => this.suppressAnimations(240), 360));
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
    this.returnToBar();
    this.suppressAnimations(260);
    this.sync.flushDeferred();
  }

  /** The dock stops counting as covered and returns from the full-screen overlay to its bar. */
  returnToBar(): void {
    this.sync.covered = false;
    this.send('dock_manager_to_top', this.placementArgs());
  }

  /** Cancel: pointer cancel, focus loss, a new press. */
  cancelSplitDrag = (): void => {
    if (!this.snapshot.splitDrag) return;
    this.suppressAnimations(360);
    this.set({ splitDrag: null });
    if (!this.isOccupied()) {
      this.returnToBar();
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

  windowsListed = (): void => {
    if (!this.snapshot.listed) this.set({ listed: true });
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

  /** The menu's "hide" entry: the menu closes, and the window shrinks, as any closing of it does. */
  hideApplicationFromMenu(win: DockEntry): void {
    this.closeMenu();
    this.hideApplication(win);
  }

  /** Hide an application. */
  hideApplication(win: DockEntry): void {
    const entry = hiddenAppEntry(win);
    if (entry.key === '') return;
    const settings = this.settings.get();
    if (!settings.ignoredApps.some((app) => app.key === entry.key)) {
      this.settings.update({ ignoredApps: [...settings.ignoredApps, entry] });
    }
    this.sync.dropApplication(appKey, entry.key);
    this.notice('notice.appIgnored', { name: entry.name });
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
