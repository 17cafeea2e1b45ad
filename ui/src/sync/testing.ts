// A synchronisation on a fake desktop for tests: the controller, its model in the compact text
// form, the commands it sent and the tilings in a short form.
import { t } from '../i18n';
import type { DockEntry } from '../model';
import { showModel } from '../model/testing';
import { invoke } from '../native';
import { fakeCalls, fakeCallsOf } from '../native/fake';
import { FakeDesktop } from '../native/fakeDesktop';
import type { WindowInfo } from '../native/types';
import { DockStore } from '../state/dockStore';
import { normalizeSettings, refreshCurrentBarSize, type Settings } from '../state/settings';
import { memoryStorage } from '../state/storage';
import { LAYOUT_STORAGE_KEY } from '../state/stores';
import { SyncController } from './controller';
import type { PageCommand } from '../native/commands';

export type Win = Partial<WindowInfo> & { hwnd: number };

export interface SetupOptions {
  settings?: Partial<Settings>;
  /** The saved dock layout in storage. */
  saved?: object;
  /** Further storage contents by key. */
  stored?: Record<string, string>;
}

export function setup(windows: Win[], options: SetupOptions = {}) {
  const desktop = new FakeDesktop({ windows }).install();
  const storage = memoryStorage({ ...(options.saved ? { [LAYOUT_STORAGE_KEY]: JSON.stringify(options.saved) } : {}), ...options.stored });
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
      showNotice: (key, values) => notices.push(t(key, values)),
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
  const sent = (cmd: PageCommand) => fakeCallsOf(cmd).map((c) => c.args);
  return { desktop, storage, store, sync, locks: sync.locks, settings, notices, card, model, sent, shrinks: () => shrinks };
}

/** The tilings sent so far: "alone H" or "layout H@x,y,w,h ...". */
export const tiles = () =>
  fakeCalls()
    .filter((c) => c.cmd === 'activate_and_tile_below' || c.cmd === 'tile_windows_layout')
    .map((c) =>
      c.cmd === 'activate_and_tile_below'
        ? `alone ${String(c.args.targetHwnd)}`
        : `layout ${(c.args.slots as Array<{ hwnd: number; x_pct: number; y_pct: number; w_pct: number; h_pct: number }>).map((s) => `${s.hwnd}@${s.x_pct},${s.y_pct},${s.w_pct},${s.h_pct}`).join(' ')}`,
    );
