// The dock's controllers given to React: the bar's services, the split drag and the launcher.
import type { ReactNode } from 'react';
import { DockContext } from '../bar/context';
import { LauncherContext } from '../launcher/context';
import { SplitDragContext } from '../split/context';
import type { DockServices } from './services';

export function DockProvider({ services, children }: { services: DockServices; children: ReactNode }) {
  return (
    <DockContext.Provider value={services}>
      <SplitDragContext.Provider value={services.split}>
        <LauncherContext.Provider value={services.launcher}>{children}</LauncherContext.Provider>
      </SplitDragContext.Provider>
    </DockContext.Provider>
  );
}
