// The page's controllers as React sees them, and hooks that re-render on their changes.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { DockModel } from '../model';
import type { DockStore } from '../state/dockStore';
import type { Settings } from '../state/settings';
import type { SettingsStore } from '../state/settingsStore';
import type { SyncController } from '../sync/controller';
import type { LockBook } from '../sync/locks';
import type { BarController, BarSnapshot } from './barController';

/** What the bar's components and the modules built on the bar read from React. */
export interface BarServices {
  bar: BarController;
  sync: SyncController;
  store: DockStore;
  settings: SettingsStore;
  locks: LockBook;
}

export const DockContext = createContext<BarServices | null>(null);

export function useServices(): BarServices {
  const services = useContext(DockContext);
  if (!services) throw new Error('DockContext missing');
  return services;
}

export function useBarState(): BarSnapshot {
  const { bar } = useServices();
  return useSyncExternalStore(bar.subscribe, bar.get, bar.get);
}

export function useModel(): DockModel {
  const { store } = useServices();
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

export function useSettings(): Settings {
  const { settings } = useServices();
  return useSyncExternalStore(settings.subscribe, settings.get, settings.get);
}

export function useLockVersion(): number {
  const { locks } = useServices();
  return useSyncExternalStore(
    (listener) => locks.subscribe(listener),
    () => locks.version,
    () => locks.version,
  );
}
