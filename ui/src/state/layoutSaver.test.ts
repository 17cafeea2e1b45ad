import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSyntheticIds } from '../model';
import { win } from '../model/testing';
import { DockStore } from './dockStore';
import { startLayoutSaver } from './layoutSaver';
import { memoryStorage } from './storage';
import { LAYOUT_STORAGE_KEY } from './stores';

describe('the dock store and the layout saver', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    resetSyntheticIds();
  });
  afterEach(() => vi.useRealTimers());

  it('updates the model reference synchronously on every dispatch and keeps it on a no-op', () => {
    const store = new DockStore();
    const seen: number[] = [];
    store.subscribe((next) => seen.push(next.dockWindows.length));
    const next = store.dispatch({ type: 'SYNC_LIVE_WINDOWS', winList: [win(1), win(2)], forceReset: true });
    expect(store.get()).toBe(next);
    expect(store.dispatch({ type: 'MINIMIZE_ALONE' })).toBe(next);
    expect(seen).toEqual([1]);
  });

  it('saves 300 ms after the last change, only after the first forced sync, never an empty model', () => {
    const store = new DockStore();
    const storage = memoryStorage();
    let synced = false;
    startLayoutSaver(store, storage, () => synced);
    store.dispatch({ type: 'SYNC_LIVE_WINDOWS', winList: [win(1), win(2)], forceReset: true });
    vi.advanceTimersByTime(400);
    expect(storage.data.has(LAYOUT_STORAGE_KEY)).toBe(false);

    synced = true;
    store.dispatch({ type: 'REORDER_DOCK', orderedHwnds: [2] });
    store.dispatch({ type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: 2 });
    vi.advanceTimersByTime(299);
    expect(storage.data.has(LAYOUT_STORAGE_KEY)).toBe(false);
    vi.advanceTimersByTime(1);
    expect(JSON.parse(storage.getItem(LAYOUT_STORAGE_KEY) ?? 'null')).toEqual({
      entries: [{ app: { hwnd: 1, key: 'c:\\apps\\app1.exe' } }, { app: { hwnd: 2, key: 'c:\\apps\\app2.exe' } }],
      shownIndex: 1,
    });

    store.dispatch({ type: 'SYNC_LIVE_WINDOWS', winList: [] });
    vi.advanceTimersByTime(300);
    expect(JSON.parse(storage.getItem(LAYOUT_STORAGE_KEY) ?? 'null').entries).toHaveLength(2);
  });
});
