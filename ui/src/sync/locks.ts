// The locked views as the synchronisation reads and writes them: the stored
// locks (saved on every change) and, in memory, the geometry a view had when it was left.
// The split module's lock button, lock poll and forgetting of locks build on this book.
import type { TileSlot } from '../native/types';
import { viewKey } from '../state/settings';
import type { KeyValueStorage } from '../state/storage';
import { readLockedViews, writeLockedViews, type LockedView, type LockedViews } from '../state/stores';

export interface ViewGeometry {
  slots: TileSlot[];
  zTop?: number[];
}

export class LockBook {
  private views: LockedViews;
  /** Geometry by view key, filled when a view is left (syncing a new view). */
  readonly geometryCache = new Map<string, ViewGeometry>();
  private readonly listeners = new Set<() => void>();
  /** Grows with every change, for views that re-render on it. */
  version = 0;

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

  /** The lock of these windows with its slots in the windows' order, or null. */
  lockedSlotsFor(windows: ReadonlyArray<{ hwnd: number }>): ViewGeometry | null {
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

  set(key: string, view: LockedView): void {
    if (key === '') return;
    this.views = { ...this.views, [key]: view };
    this.save();
  }

  remove(key: string): boolean {
    if (!this.isLocked(key)) return false;
    const { [key]: _removed, ...rest } = this.views;
    this.views = rest;
    this.save();
    return true;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private save(): void {
    writeLockedViews(this.storage, this.views);
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }
}
