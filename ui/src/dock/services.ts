// The page's controllers wired together: the synchronisation asks the bar for what it needs
// (notices, shrinking the dock window, open menus and panels, the split drag, the refresh
// control, "Open last"), and the bar starts operations through the synchronisation. The split
// drag and the launcher build on both.
import { LauncherController } from '../launcher/launcherController';
import { SplitDragController } from '../split/splitDrag';
import type { DockStore } from '../state/dockStore';
import type { SettingsStore } from '../state/settingsStore';
import type { KeyValueStorage } from '../state/storage';
import { SyncController, type Invoke } from '../sync/controller';
import type { LockBook } from '../sync/locks';
import { BarController, type WindowMetrics } from '../bar/barController';
import type { BarServices } from '../bar/context';

/** The whole dock: the bar, the split drag and the launcher over the synchronisation. */
export interface DockServices extends BarServices {
  split: SplitDragController;
  launcher: LauncherController;
}

export interface ServiceOptions {
  invoke: Invoke;
  store: DockStore;
  settings: SettingsStore;
  storage: KeyValueStorage;
  locks: LockBook;
  isDockMinimized?: () => Promise<boolean>;
  frame?: (callback: () => void) => void;
  metrics?: () => WindowMetrics;
  focusDock?: () => Promise<unknown>;
}

export function createDockServices(options: ServiceOptions): DockServices {
  const { invoke, store, settings, storage, locks } = options;
  let bar: BarController | null = null;
  const sync = new SyncController({
    invoke,
    store,
    settings: settings.get,
    storage,
    locks,
    ...(options.isDockMinimized ? { isDockMinimized: options.isDockMinimized } : {}),
    ui: {
      showNotice: (key, values) => bar?.notice(key, values),
      shrinkDock: () => bar?.shrinkDock(),
      isPanelOpen: () => bar?.isOccupied() ?? false,
      splitDragStartedAt: () => bar?.splitDragStartedAt() ?? null,
      cancelSplitDrag: () => bar?.dropSplitDragQuietly(),
      setRefreshing: (spinning) => bar?.setRefreshing(spinning),
      rememberCollapsed: (handles) => bar?.rememberCollapsed(handles),
      windowsListed: () => bar?.windowsListed(),
    },
  });
  bar = new BarController({
    invoke,
    settings,
    store,
    sync,
    ...(options.frame ? { frame: options.frame } : {}),
    ...(options.metrics ? { metrics: options.metrics } : {}),
  });
  const split = new SplitDragController({ bar, store, settings, sync });
  const launcher = new LauncherController({ invoke, bar, store, sync, storage, ...(options.focusDock ? { focusDock: options.focusDock } : {}) });
  return { bar, sync, store, settings, locks, split, launcher };
}
