// The locked views as the synchronisation reads and writes them: the stored locks (saved on
// every change) and, in memory, the geometry a view had when it was left.
//
// A lock is stored under its view key (the windows' handles) together with the app key of each
// slot's window. Handles change when a program is closed and opened again, or the machine
// restarts; the app keys let a lock find its windows again: a view whose windows have no lock
// under their own key takes over a lock of the same programs whose windows are gone (its
// handles no longer on any card or on screen), and that lock is stored again under the new
// handles. Locks without app keys are forgotten once one of their windows is gone, as before.
import type { TileSlot, WindowInfo } from '../native/types';
import { appKey, viewKey } from '../model/keys';
import type { KeyValueStorage } from '../state/storage';
import { readLockedViews, writeLockedViews, type LockedView, type LockedViews } from '../state/stores';

export interface ViewGeometry {
  slots: TileSlot[];
  zTop?: number[];
}

/** What the lock book needs of a window: its handle and what identifies its program. */
export type LockWindow = Pick<WindowInfo, 'hwnd' | 'exe_path' | 'process_name'>;

/** Locks of closed programs kept for when they come back; beyond this the oldest go. */
export const MAX_DORMANT_LOCKS = 48;

/** The lock's handle of each slot taken over by the window at the same place of `windows`, or null. */
function matchSlots(view: LockedView, windows: readonly LockWindow[], live: ReadonlySet<number>): number[] | null {
  const apps = view.apps;
  if (!apps || view.slots.length !== windows.length) return null;
  const keys = windows.map(appKey);
  if (keys.includes('')) return null;
  const taken: Array<number | undefined> = view.slots.map(() => undefined);
  const placed = new Set<number>();
  // Windows that kept their handle keep their slot; the others take a slot of their program
  // whose window is gone.
  windows.forEach((win, j) => {
    const i = view.slots.findIndex((slot, k) => slot.hwnd === win.hwnd && apps[k] === keys[j]);
    if (i >= 0) {
      taken[i] = win.hwnd;
      placed.add(win.hwnd);
    }
  });
  let adopted = 0;
  for (const [j, win] of windows.entries()) {
    if (placed.has(win.hwnd)) continue;
    const i = view.slots.findIndex((slot, k) => taken[k] === undefined && apps[k] === keys[j] && !live.has(slot.hwnd));
    if (i < 0) return null;
    taken[i] = win.hwnd;
    adopted += 1;
  }
  return adopted > 0 ? (taken as number[]) : null;
}

const combination = (apps: readonly string[]): string => [...apps].sort().join('\n');

export class LockBook {
  private views: LockedViews;
  /** Geometry by view key, filled when a view is left (syncing a new view). */
  readonly geometryCache = new Map<string, ViewGeometry>();
  private readonly listeners = new Set<() => void>();
  /** Grows with every change, for views that re-render on it. */
  version = 0;
  /** Handles of the windows on screen or on a card (set by the synchronisation). */
  liveHandles: () => ReadonlySet<number> = () => new Set();

  constructor(private readonly storage: KeyValueStorage) {
    this.views = readLockedViews(storage);
  }

  all(): Readonly<LockedViews> {
    return this.views;
  }

  isLocked(key: string): boolean {
    return key !== '' && Object.prototype.hasOwnProperty.call(this.views, key);
  }

  get(key: string): LockedView | undefined {
    return this.isLocked(key) ? this.views[key] : undefined;
  }

  /**
   * The lock of these windows with its slots in the windows' order, or null. A lock of the same
   * programs whose windows are gone is taken over first (see the top of this file).
   */
  lockedSlotsFor(windows: readonly LockWindow[]): ViewGeometry | null {
    return this.exactSlots(windows) ?? (this.adopt(windows) ? this.exactSlots(windows) : null);
  }

  private exactSlots(windows: readonly LockWindow[]): ViewGeometry | null {
    const view = this.get(viewKey(windows.map((w) => w.hwnd)));
    if (!view) return null;
    const slots: TileSlot[] = [];
    for (const win of windows) {
      const slot = view.slots.find((s) => s.hwnd === win.hwnd);
      if (!slot) return null;
      slots.push(slot);
    }
    return view.zTop ? { slots, zTop: view.zTop } : { slots };
  }

  /** Moves the newest fitting lock of these windows' programs to their view key; true when one moved. */
  private adopt(windows: readonly LockWindow[]): boolean {
    const key = viewKey(windows.map((w) => w.hwnd));
    if (key === '' || windows.some((w) => w.hwnd <= 0)) return false;
    const live = this.liveHandles();
    for (const [oldKey, view] of Object.entries(this.views).reverse()) {
      if (oldKey === key) continue;
      const handles = matchSlots(view, windows, live);
      if (!handles) continue;
      const renamed = new Map(view.slots.map((slot, i) => [slot.hwnd, handles[i] ?? slot.hwnd]));
      const moved: LockedView = { slots: view.slots.map((slot, i) => ({ ...slot, hwnd: handles[i] ?? slot.hwnd })) };
      if (view.zTop) moved.zTop = view.zTop.flatMap((h) => (renamed.has(h) ? [renamed.get(h) ?? h] : []));
      if (view.apps) moved.apps = view.apps;
      const { [oldKey]: _old, ...rest } = this.views;
      this.views = { ...rest, [key]: moved };
      this.save();
      return true;
    }
    return false;
  }

  /**
   * Locks these windows with this geometry, with the app keys that find them again later. An
   * older lock of the same programs whose windows are gone is replaced by this one.
   */
  lock(windows: readonly LockWindow[], geometry: ViewGeometry): void {
    const key = viewKey(windows.map((w) => w.hwnd));
    if (key === '') return;
    const apps = geometry.slots.map((slot) => {
      const win = windows.find((w) => w.hwnd === slot.hwnd);
      return win ? appKey(win) : '';
    });
    const view: LockedView = geometry.zTop ? { slots: geometry.slots, zTop: geometry.zTop } : { slots: geometry.slots };
    if (apps.length > 0 && !apps.includes('')) {
      view.apps = apps;
      const live = this.liveHandles();
      const same = combination(apps);
      for (const [other, stored] of Object.entries(this.views)) {
        const gone = stored.slots.some((slot) => !live.has(slot.hwnd));
        if (other !== key && gone && stored.apps && combination(stored.apps) === same) this.drop(other);
      }
    }
    this.set(key, view);
  }

  /** Stores a lock under a key; the newest lock comes last. */
  set(key: string, view: LockedView): void {
    if (key === '') return;
    const { [key]: _old, ...rest } = this.views;
    this.views = { ...rest, [key]: view };
    this.save();
  }

  remove(key: string): boolean {
    if (!this.drop(key)) return false;
    this.save();
    return true;
  }

  /**
   * Forgets the locks that can no longer be used: a lock naming a window that is gone is kept
   * only when it can find its windows again by their programs, and only the newest of those.
   */
  forget(): boolean {
    const live = this.liveHandles();
    let changed = false;
    const dormant: string[] = [];
    for (const [key, view] of Object.entries(this.views)) {
      if (key.split(',').every((hwnd) => live.has(Number(hwnd)))) continue;
      if (view.apps) dormant.push(key);
      else changed = this.drop(key) || changed;
    }
    for (const key of dormant.slice(0, Math.max(0, dormant.length - MAX_DORMANT_LOCKS))) changed = this.drop(key) || changed;
    if (changed) this.save();
    return changed;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private drop(key: string): boolean {
    if (!this.isLocked(key)) return false;
    const { [key]: _removed, ...rest } = this.views;
    this.views = rest;
    return true;
  }

  private save(): void {
    writeLockedViews(this.storage, this.views);
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }
}
