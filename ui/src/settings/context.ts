// The panel services as React sees them, and hooks that re-render on their changes.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { Observable } from '../state/observable';
import type { PanelServices } from './services';

export const PanelContext = createContext<PanelServices | null>(null);

export function usePanelServices(): PanelServices {
  const services = useContext(PanelContext);
  if (!services) throw new Error('PanelContext missing');
  return services;
}

/** The current state of one of the panel services' observables. */
export function useObserved<T extends object>(source: Observable<T>): T {
  return useSyncExternalStore(source.subscribe, source.get, source.get);
}
