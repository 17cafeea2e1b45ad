import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSyntheticIds, type DockEntry } from '../model';
import { showModel } from '../model/testing';
import { invoke, listen } from '../native';
import { fakeCalls, fakeCallsOf } from '../native/fake';
import { FakeDesktop } from '../native/fakeDesktop';
import type { WindowInfo } from '../native/types';
import { resetTransport } from '../native/transport';
import { DockStore } from '../state/dockStore';
import { normalizeSettings, refreshCurrentBarSize, type Settings } from '../state/settings';
import { memoryStorage } from '../state/storage';
import { LAYOUT_STORAGE_KEY } from '../state/stores';
import { SyncController } from './controller';

type Win = Partial<WindowInfo> & { hwnd: number };

function setup(windows: Win[], options: { settings?: Partial<Settings>; saved?: object } = {}) {
  const desktop = new FakeDesktop({ windows }).install();
  const storage = memoryStorage(options.saved ? { [LAYOUT_STORAGE_KEY]: JSON.stringify(options.saved) } : {});
  const store = new DockStore();
  const settings = normalizeSettings(options.settings ?? {});
  refreshCurrentBarSize(settings);
  const notices: string[] = [];
  let shrinks = 0;
  const sync = new SyncController({
    invoke,
    store,
    settings: () => settings,
    storage,
    ui: {
      showNotice: (text) => notices.push(text),
      shrinkDock: () => {
        shrinks += 1;
      },
    },
    isDockMinimized: async () => desktop.dockMinimized,
  });
  const card = (hwnd: number): DockEntry => {
    const found = store.get().dockWindows.find((c) => c.hwnd === hwnd);
    if (!found) throw new Error(`no card ${hwnd} in ${showModel(store.get())}`);
    return found;
  };
  const model = () => showModel(store.get());
  const sent = (cmd: string) => fakeCallsOf(cmd).map((c) => c.args);
  return { desktop, storage, store, sync, notices, card, model, sent, shrinks: () => shrinks };
}

const tiles = () =>
  fakeCalls()
    .filter((c) => c.cmd === 'activate_and_tile_below' || c.cmd === 'tile_windows_layout')
    .map((c) =>
      c.cmd === 'activate_and_tile_below'
        ? `alone ${String(c.args.targetHwnd)}`
        : `layout ${(c.args.slots as Array<{ hwnd: number; x_pct: number; y_pct: number; w_pct: number; h_pct: number }>).map((s) => `${s.hwnd}@${s.x_pct},${s.y_pct},${s.w_pct},${s.h_pct}`).join(' ')}`,
    );

beforeEach(() => {
  vi.useFakeTimers();
  resetSyntheticIds();
  resetTransport();
});
afterEach(() => {
  vi.useRealTimers();
});

const four: Win[] = [{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }, { hwnd: 4 }];

describe('fetching and the first forced sync', () => {
  it('shows the preferred window alone and does not re-tile a single restored window', async () => {
    const { sync, model } = setup(four);
    await sync.firstFetch(null);
    expect(model()).toBe('view 1 ; strip 2 3 4');
    expect(sync.initialSyncDone).toBe(true);
    expect(tiles()).toEqual([]);
  });

  it('restores the saved layout and re-tiles a restored group of two or more', async () => {
    const saved = { entries: [{ app: { hwnd: 4, key: '' } }, { group: [{ hwnd: 2, key: '' }, { hwnd: 3, key: '' }], split2: 'rows' }], shownIndex: 1 };
    const { sync, model } = setup(four, { saved });
    const { readSavedLayout } = await import('../state/stores');
    await sync.firstFetch(readSavedLayout(memoryStorage({ [LAYOUT_STORAGE_KEY]: JSON.stringify(saved) })));
    await vi.advanceTimersByTimeAsync(0);
    expect(model()).toBe('view 2+3 s2=rows ; strip 4 1 ; alone -1001@1[2+3] ; source 1');
    expect(tiles()).toEqual(['layout 2@0,0,1,0.5 3@0,0.5,1,0.5']);
  });

  it('hidden applications never reach the model', async () => {
    const { sync, model } = setup([{ hwnd: 1 }, { hwnd: 2, process_name: 'SnippingTool.exe' }, { hwnd: 3, exe_path: 'C:\\Secret.exe' }], {
      settings: { ignoredApps: [{ key: 'c:\\secret.exe', name: 'Secret', icon: null }] },
    });
    await sync.firstFetch(null);
    expect(model()).toBe('view 1 ; strip -');
  });
});

describe('desktop synchronisation edge cases', () => {
  it('three quick clicks tile the first card, then the third; the second only passes through the model', async () => {
    const { sync, desktop, card } = setup(four);
    await sync.firstFetch(null);
    desktop.tileDelayMs = 100;
    void sync.openWithClick(card(2));
    await vi.advanceTimersByTimeAsync(10);
    void sync.openWithClick(card(3));
    void sync.openWithClick(card(4));
    await vi.advanceTimersByTimeAsync(500);
    expect(tiles()).toEqual(['alone 2', 'alone 4']);
    expect(sync.busy).toBe(false);
  });

  it('window events during a tiling are applied after it, merged: a window added then gone is not added', async () => {
    const { sync, desktop, card, model } = setup(four);
    await sync.firstFetch(null);
    await sync.startWatchers(listen);
    desktop.tileDelayMs = 100;
    void sync.openWithClick(card(2));
    await vi.advanceTimersByTimeAsync(10);
    desktop.open({ hwnd: 7 }, { silent: true });
    desktop.emitChanged();
    desktop.close(7);
    desktop.open({ hwnd: 8 }, { silent: true });
    desktop.emitChanged();
    expect(model()).toBe('view 2 ; strip 1~ 3 4 ; alone 2@1');
    await vi.advanceTimersByTimeAsync(200);
    expect(model()).toBe('view 2 ; strip 1~ 3 4 8 ; alone 2@1');
    sync.stop();
  });

  it('a shown window closed from its title bar is dropped within 250 ms and the others re-tiled by the removal table', async () => {
    const saved = { entries: [{ group: [{ hwnd: 1, key: '' }, { hwnd: 2, key: '' }, { hwnd: 3, key: '' }], variant: 'right' }, { app: { hwnd: 4, key: '' } }], shownIndex: 0 };
    const { sync, desktop, model } = setup(four, { saved });
    await sync.firstFetch(saved as never);
    await sync.startWatchers(listen);
    await vi.advanceTimersByTimeAsync(50);
    desktop.close(2);
    await vi.advanceTimersByTimeAsync(260);
    expect(model()).toBe('view 1+3 ; strip 4 ; alone -1001@0[1+3] ; source 0');
    expect(tiles().at(-1)).toBe('layout 1@0,0,0.5,1 3@0.5,0,0.5,1');
    sync.stop();
  });

  it('maximising one window of two splits it off: shown alone, the other a minimised card after it, the dock covered', async () => {
    const saved = { entries: [{ group: [{ hwnd: 1, key: '' }, { hwnd: 2, key: '' }] }, { app: { hwnd: 3, key: '' } }], shownIndex: 0 };
    const { sync, desktop, model, sent } = setup([{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }], { saved });
    await sync.firstFetch(saved as never);
    await sync.startWatchers(listen);
    await vi.advanceTimersByTimeAsync(50);
    desktop.maximize(2, { keeps: true });
    await vi.advanceTimersByTimeAsync(300);
    expect(model()).toBe('view 2* ; strip 1~ 3 ; alone 2@0 ; source 0 ; flash g2 o1');
    expect(fakeCallsOf('activate_and_tile_below').at(-1)?.args).toMatchObject({ targetHwnd: 2, minimizeHwnds: [1], captureHwnds: [1] });
    expect(desktop.get(1)?.is_minimized).toBe(true);
    expect(sent('set_dock_covered_by_fullscreen')).toEqual([{ covered: true, targetHwnd: 2 }]);
    sync.stop();
  });

  it('the single shown window maximised covers the dock; restored, it uncovers and is re-tiled', async () => {
    const { sync, desktop, sent } = setup([{ hwnd: 1 }, { hwnd: 2 }]);
    await sync.firstFetch(null);
    await sync.startWatchers(listen);
    desktop.maximize(1);
    await vi.advanceTimersByTimeAsync(260);
    expect(sent('set_dock_covered_by_fullscreen')).toEqual([{ covered: true, targetHwnd: 1 }]);
    expect(sync.covered).toBe(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(sent('set_dock_covered_by_fullscreen')).toHaveLength(1);
    desktop.restore(1);
    await vi.advanceTimersByTimeAsync(260);
    expect(sync.covered).toBe(false);
    expect(tiles()).toEqual(['alone 1']);
    sync.stop();
  });

  it("a program's second window joins the shown view without being moved", async () => {
    const { sync, desktop, model } = setup([{ hwnd: 1, process_name: 'code.exe' }, { hwnd: 2 }], { settings: { autoLockOnChange: false } });
    await sync.firstFetch(null);
    await sync.startWatchers(listen);
    desktop.open({ hwnd: 9, process_name: 'Code.exe' }, { silent: true });
    desktop.emitChanged();
    expect(model()).toBe('view 1+9 ; strip 2');
    await vi.advanceTimersByTimeAsync(1000);
    expect(tiles()).toEqual([]);
    expect(sync.lastTiled).toEqual([1, 9]);
    sync.stop();
  });

  it('a window brought forward from the taskbar is fitted within about 300 ms; a true fullscreen game is left alone', async () => {
    const { sync, desktop, model } = setup([{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3, is_fullscreen: true } as Win]);
    await sync.firstFetch(null);
    await sync.startWatchers(listen);
    await vi.advanceTimersByTimeAsync(50);
    desktop.raise(3);
    await vi.advanceTimersByTimeAsync(1000);
    expect(tiles()).toEqual([]);
    desktop.raise(2);
    await vi.advanceTimersByTimeAsync(350);
    expect(tiles()).toEqual(['alone 2']);
    expect(model()).toBe('view 2 ; strip 1~ 3 ; alone 2@1');
    sync.stop();
  });

  it('the dock minimised releases its space and lays the view over the work area; restored, it reserves and re-tiles', async () => {
    const saved = { entries: [{ group: [{ hwnd: 1, key: '' }, { hwnd: 2, key: '' }] }, { app: { hwnd: 3, key: '' } }], shownIndex: 0 };
    const { sync, desktop, sent } = setup([{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }], { saved });
    await sync.firstFetch(saved as never);
    await sync.startWatchers(listen);
    await vi.advanceTimersByTimeAsync(50);
    desktop.dockMinimized = true;
    await vi.advanceTimersByTimeAsync(600);
    expect(sent('set_dock_appbar')).toEqual([{ enabled: false }]);
    expect(sent('expand_windows_to_work_area')[0]).toEqual({
      slots: [
        { hwnd: 1, x_pct: 0, y_pct: 0, w_pct: 0.5, h_pct: 1 },
        { hwnd: 2, x_pct: 0.5, y_pct: 0, w_pct: 0.5, h_pct: 1 },
      ],
    });
    await vi.advanceTimersByTimeAsync(1500);
    expect(sent('expand_windows_to_work_area')).toHaveLength(3);
    const tiledBefore = tiles().length;
    desktop.dockMinimized = false;
    await vi.advanceTimersByTimeAsync(800);
    expect(sent('set_dock_appbar')).toEqual([{ enabled: false }, { enabled: true, position: 'top' }]);
    expect(tiles().length).toBeGreaterThan(tiledBefore);
    expect(sync.restoring).toBe(true);
    await vi.advanceTimersByTimeAsync(1200);
    expect(sync.restoring).toBe(false);
    sync.stop();
  });

  it('a tiling that never replies lets the next job start after 12 s', async () => {
    const { sync, desktop, card } = setup(four);
    await sync.firstFetch(null);
    desktop.hangTiling = true;
    void sync.openWithClick(card(2));
    void sync.closeWindow(3);
    await vi.advanceTimersByTimeAsync(11_900);
    expect(fakeCallsOf('close_window')).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(fakeCallsOf('close_window')).toEqual([{ cmd: 'close_window', args: { targetHwnd: 3 } }]);
  });

  it('a busy state that is never ended is cleared by the watchdog after 15 s', async () => {
    const { sync } = setup(four);
    sync.startWatchdog();
    sync.begin();
    await vi.advanceTimersByTimeAsync(14_000);
    expect(sync.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(sync.busy).toBe(false);
    sync.stop();
  });
});

describe('operations', () => {
  it('a failed tiling restores the last good view and says so', async () => {
    const { sync, desktop, card, model, notices } = setup(four);
    await sync.firstFetch(null);
    desktop.refuseTiling = true;
    await sync.openWithClick(card(3));
    // RESTORE_TILED_LAYOUT: the failed view's window takes the place of the card that held the restored one.
    expect(model()).toBe('view 1 ; strip 3 2 4');
    expect(notices).toEqual(['Can\'t open "app3 3" (the window is running as Admin or the system blocked restoring it).']);
  });

  it('an elevated card is never opened: the admin notice instead', async () => {
    const { sync, card, notices } = setup([{ hwnd: 1 }, { hwnd: 2, is_elevated: true, title: 'Admin Tool' }]);
    await sync.firstFetch(null);
    expect(await sync.openWithClick(card(2))).toBe(false);
    expect(notices[0]).toContain('"Admin Tool" is running as Admin');
    expect(tiles()).toEqual([]);
  });

  it('minimise shown captures, minimises and puts the card back', async () => {
    const { sync, card, model, sent } = setup(four);
    await sync.firstFetch(null);
    await sync.openWithClick(card(3));
    await sync.minimiseShown();
    expect(model()).toBe('view - ; strip 1~ 2 3~ 4');
    expect(sent('minimize_window')).toEqual([{ targetHwnd: 3 }]);
    expect(sent('capture_window_thumbnails').at(-1)).toEqual({ hwnds: [3] });
  });

  it('Collapse minimises everything and remembers the view for "Open last"', async () => {
    const remembered: number[][] = [];
    const { sync, model, sent } = setup(four);
    sync.ui.rememberCollapsed = (handles) => remembered.push(handles);
    await sync.firstFetch(null);
    await sync.collapse();
    expect(model()).toBe('view - ; strip 1~ 2~ 3~ 4~');
    expect(sent('minimize_all_app_windows')).toHaveLength(1);
    expect(remembered).toEqual([[1]]);
  });

  it('closing a window removes it, remembers the program, and shrinks when nothing is shown', async () => {
    const { sync, model, storage, shrinks } = setup([{ hwnd: 1, exe_path: 'C:\\Tools\\notepad.exe' }, { hwnd: 2 }]);
    await sync.firstFetch(null);
    await sync.closeWindow(1);
    expect(model()).toBe('view - ; strip 2');
    expect(JSON.parse(storage.getItem('nimbraos-recent-apps') ?? '[]')).toEqual([{ name: 'Notepad', cmd: 'C:\\Tools\\notepad.exe' }]);
    expect(shrinks()).toBe(1);
  });

  it('closing a group card closes its members and reports the first refusal', async () => {
    const saved = { entries: [{ group: [{ hwnd: 2, key: '' }, { hwnd: 3, key: '' }] }], shownIndex: null };
    const { sync, model, card, notices } = setup([{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3, is_elevated: true, title: 'Admin' }], { saved });
    await sync.firstFetch(saved as never);
    expect(model()).toBe('view 1 ; strip G-1001(2+3) ; alone 1@1 ; source 1');
    await sync.closeCard(card(-1001));
    expect(model()).toBe('view 1 ; strip 3 ; alone 1@1 ; source 2 ; flash g2 o3');
    expect(notices).toHaveLength(1);
  });
});
