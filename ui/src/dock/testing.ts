// A bar on a fake desktop for tests: fake timers, frames run by hand, fixed window metrics.
import { resetSyntheticIds } from '../model';
import { invoke } from '../native';
import { fakeCallsOf } from '../native/fake';
import { FakeDesktop } from '../native/fakeDesktop';
import type { WindowInfo } from '../native/types';
import { resetTransport } from '../native/transport';
import { DockStore } from '../state/dockStore';
import type { Settings } from '../state/settings';
import { SettingsStore } from '../state/settingsStore';
import { memoryStorage, type KeyValueStorage } from '../state/storage';
import { SETTINGS_STORAGE_KEY } from '../state/settings';
import { LockBook } from '../sync/locks';
import type { BarController, WindowMetrics } from '../bar/barController';
import { createDockServices, type DockServices } from './services';
import type { PageCommand } from '../native/commands';

export interface BarHarness extends DockServices {
  desktop: FakeDesktop;
  storage: KeyValueStorage;
  frames: Array<() => void>;
  runFrames(count?: number): void;
  metrics: WindowMetrics;
  sent(cmd: PageCommand): Array<Record<string, unknown>>;
}

export const TOP_WINDOW: WindowMetrics = {
  innerWidth: 1280,
  innerHeight: 165,
  screenX: 0,
  screenY: 0,
  outerWidth: 1280,
  outerHeight: 165,
  availWidth: 1280,
  availHeight: 720,
  devicePixelRatio: 1,
};

export function barHarness(windows: Array<Partial<WindowInfo> & { hwnd: number }>, stored: Partial<Settings> = {}): BarHarness {
  resetSyntheticIds();
  resetTransport();
  const desktop = new FakeDesktop({ windows }).install();
  const storage = memoryStorage({ [SETTINGS_STORAGE_KEY]: JSON.stringify(stored) });
  const frames: Array<() => void> = [];
  const metrics: WindowMetrics = { ...TOP_WINDOW };
  const store = new DockStore();
  const locks = new LockBook(storage);
  const services: { bar?: BarController } = {};
  const settings = new SettingsStore({ storage, suppressAnimations: (ms) => services.bar?.suppressAnimations(ms) });
  const { bar, sync, split, launcher } = createDockServices({
    invoke,
    store,
    settings,
    storage,
    locks,
    frame: (callback) => frames.push(callback),
    metrics: () => metrics,
    focusDock: () => invoke('shell:window_focus', {}),
  });
  services.bar = bar;
  bar.attach();
  split.attach();
  launcher.attach();
  return {
    bar,
    sync,
    split,
    launcher,
    store,
    settings,
    locks,
    desktop,
    storage,
    frames,
    metrics,
    runFrames(count = 1) {
      for (let i = 0; i < count; i++) for (const callback of frames.splice(0)) callback();
    },
    sent: (cmd) => fakeCallsOf(cmd).map((c) => c.args),
  };
}

/** A pointer at bar-window coordinates (x, y); the screen coordinates follow the window's place. */
export function pointer(x: number, y: number, extra: { ctrlKey?: boolean; shiftKey?: boolean; button?: number } = {}, win: WindowMetrics = TOP_WINDOW) {
  return { clientX: x, clientY: y, screenX: win.screenX + x, screenY: win.screenY + y, button: 0, ...extra };
}
