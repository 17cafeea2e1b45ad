// Locked views and the layout picker: the lock button and "shortcut-lock-view", the lock poll
// that locks a view the user rearranged by hand and lets a locked view follow the user's
// adjustments, keeping the lock book in step with the windows, and the layout entries of a
// group's context menu.
import type { DockEntry, LayoutVariant, Split2Orientation } from '../model';
import type { TileSlot } from '../native/types';
import { slotsForView } from '../model/slots';
import { viewKey } from '../model/keys';
import { SyncOperations } from './operations';
import { modelHandles, windowsOfCard } from './types';

/** An unlocked view whose slots moved by this much (fractions) was moved by the user. */
export const USER_MOVE_DELTA = 0.01;
/** A locked view within this of its lock has not moved. */
export const LOCK_TOLERANCE = 0.002;

/** The largest difference of any coordinate between two readings; slots matched by handle, else by position. */
export function slotDelta(before: readonly TileSlot[], after: readonly TileSlot[]): number {
  if (before.length !== after.length) return Number.POSITIVE_INFINITY;
  let delta = 0;
  for (const [i, slot] of after.entries()) {
    const old = before.find((s) => s.hwnd === slot.hwnd) ?? before[i];
    if (!old) return Number.POSITIVE_INFINITY;
    delta = Math.max(
      delta,
      Math.abs(old.x_pct - slot.x_pct),
      Math.abs(old.y_pct - slot.y_pct),
      Math.abs(old.w_pct - slot.w_pct),
      Math.abs(old.h_pct - slot.h_pct),
    );
  }
  return delta;
}

const handleText = (handles: ReadonlySet<number>): string => [...handles].sort((a, b) => a - b).join(',');

export class SyncLocking extends SyncOperations {
  /** The first reading of an unlocked view after an operation. */
  protected lockCandidate: { key: string; operation: number; slots: TileSlot[] } | null = null;

  // ---- Lock or unlock -----------------------------------------------------------------------

  /** The lock button of a card (the shown card's button acts on the shown view). */
  toggleLock(card: DockEntry, isShownCard: boolean): Promise<void> {
    if (isShownCard) return this.toggleShownLock();
    return this.toggleViewLock(windowsOfCard(card), card.group_split2_orientation ?? 'columns', card.group_variant ?? 'right');
  }

  /** "shortcut-lock-view" and the shown card's lock button. */
  toggleShownLock(): Promise<void> {
    const model = this.store.get();
    return this.toggleViewLock(model.tiledWindows, model.split2Orientation, model.split3Variant);
  }

  /**
   * Unlocks a locked view; otherwise locks the current geometry when the windows are on screen,
   * else the geometry they had when last left, else the table's slots of their layout.
   */
  protected async toggleViewLock(all: readonly DockEntry[], split2: Split2Orientation, variant: LayoutVariant): Promise<void> {
    const windows = all.filter((w) => w.hwnd > 0);
    const handles = windows.map((w) => w.hwnd);
    const key = viewKey(handles);
    if (key === '') return;
    if (this.locks.isLocked(key)) {
      this.locks.remove(key);
      this.ui.showNotice('notice.viewUnlocked');
      return;
    }
    const onScreen = viewKey(this.shownHandles()) === key;
    const geometry = (onScreen ? await this.readGeometry(handles) : null) ??
      this.locks.geometryCache.get(key) ?? { slots: slotsForView(windows, split2, variant) };
    if (geometry.slots.length !== handles.length) return;
    this.locks.lock(windows, geometry);
    this.ui.showNotice('notice.viewLocked');
  }

  // ---- Lock poll ----------------------------------------------------------------------------

  async lockCycle(): Promise<void> {
    if (this.busy || this.splitDragActive() || this.dockMinimized || this.restoring || this.ui.isPanelOpen()) return;
    const windows = this.store.get().tiledWindows.filter((w) => w.hwnd > 0);
    const hwnds = windows.map((w) => w.hwnd);
    const key = viewKey(hwnds);
    if (key === '') return;
    const locked = this.locks.isLocked(key);
    if (!locked && !this.settings().autoLockOnChange) {
      this.lockCandidate = null;
      return;
    }
    const operation = this.operation;
    const reading = await this.readGeometry(hwnds);
    // Dropped when stale; also when the user locked or unlocked the view meanwhile.
    if (!reading || this.stopped || this.busy || this.operation !== operation || this.locks.isLocked(key) !== locked) return;

    if (locked) {
      const stored = this.locks.get(key);
      const sameOrder = (stored?.zTop ?? []).join(',') === (reading.zTop ?? []).join(',');
      if (stored && sameOrder && slotDelta(stored.slots, reading.slots) <= LOCK_TOLERANCE) return;
      this.locks.lock(windows, reading);
      return;
    }
    const candidate = this.lockCandidate;
    if (!candidate || candidate.key !== key || candidate.operation !== operation) {
      this.lockCandidate = { key, operation, slots: reading.slots };
      return;
    }
    if (slotDelta(candidate.slots, reading.slots) < USER_MOVE_DELTA) return;
    this.lockCandidate = null;
    this.locks.lock(windows, reading);
    this.ui.showNotice('notice.viewLocked');
  }

  // ---- Keeping the lock book in step with the windows -----------------------------------------

  /** Forgets locks that cannot be used any more; views take over the locks of their programs. */
  keepLocks(): void {
    if (!this.initialSyncDone) return;
    this.locks.forget();
    const model = this.store.get();
    for (const windows of [model.tiledWindows, ...model.dockWindows.map(windowsOfCard)]) {
      const positive = windows.filter((w) => w.hwnd > 0);
      if (positive.length > 0) this.locks.lockedSlotsFor(positive);
    }
  }

  /** Runs `keepLocks` now and whenever the windows of the model change. */
  watchLocks(): () => void {
    this.keepLocks();
    let handles = handleText(modelHandles(this.store.get()));
    return this.store.subscribe((next) => {
      const now = handleText(modelHandles(next));
      if (now === handles) return;
      handles = now;
      this.keepLocks();
    });
  }

  // ---- Layout picker ------------------------------------------------------------------------

  /** A variant or rotation from a group's menu: its cached geometry and lock go, then the shown view is re-tiled. */
  changeLayout(card: DockEntry, isShownCard: boolean, change: { variant: LayoutVariant } | { rotate: true }): void {
    this.forgetGeometry(card, isShownCard);
    this.store.dispatch({ type: 'SET_VIEW_LAYOUT', hwnd: card.hwnd, ...change });
    if (isShownCard) void this.retile();
  }

  /**
   * Side by side or stacked. The pair's lock goes as for the other layout entries: a kept lock
   * would tile the pair as before, so the choice would show nowhere but on the card.
   */
  toggleSplit2(card: DockEntry, isShownCard: boolean): void {
    this.forgetGeometry(card, isShownCard);
    this.store.dispatch({ type: 'TOGGLE_SPLIT2_ORIENTATION', hwnd: card.hwnd });
    if (isShownCard) void this.retile();
  }

  private forgetGeometry(card: DockEntry, isShownCard: boolean): void {
    const members = isShownCard ? this.store.get().tiledWindows : windowsOfCard(card);
    const key = viewKey(members.map((w) => w.hwnd));
    this.locks.geometryCache.delete(key);
    this.locks.remove(key);
  }
}
