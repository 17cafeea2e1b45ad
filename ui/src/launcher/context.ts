// The launcher as React sees it: the controller is given by the page that composes the dock.
import { createContext, useContext } from 'react';
import type { LauncherController } from './launcherController';

export const LauncherContext = createContext<LauncherController | null>(null);

export function useLauncher(): LauncherController {
  const launcher = useContext(LauncherContext);
  if (!launcher) throw new Error('LauncherContext missing');
  return launcher;
}
