// Start-up of the page (the start-up order through startView): settings, language, root element,
// the dock model with its layout saver, the synchronisation and the bar.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import type { DockServices } from './bar/context';
import { hasPanel } from './bar/panels';
import { createDockServices } from './bar/services';
import { setLanguage } from './i18n';
import { shownCard } from './model';
import { dockWindow, invoke, listen } from './native';
import { DockStore } from './state/dockStore';
import { startLayoutSaver } from './state/layoutSaver';
import { applyRootElement } from './state/root';
import { startView, type StartedView } from './state/startup';
import { pageStorage, type KeyValueStorage } from './state/storage';
import { LockBook } from './sync/locks';

export interface BootedView {
  view: StartedView;
  services: () => DockServices | null;
}

export function bootView(rootElement: HTMLElement, storage: KeyValueStorage = pageStorage()): BootedView {
  const store = new DockStore();
  const locks = new LockBook(storage);
  let services: DockServices | null = null;
  const cleanups: Array<() => void> = [];

  const view = startView(
    {
      applyLanguage: (language) => setLanguage(language),
      render: (settings) => {
        const created = createDockServices({ invoke, store, settings, storage, locks, isDockMinimized: () => dockWindow.isMinimized() });
        const { bar, sync } = created;
        bar.panelAvailable = hasPanel;
        services = created;
        cleanups.push(bar.attach());
        cleanups.push(startLayoutSaver(store, storage, () => sync.initialSyncDone));
        // Language and root element follow the settings before every render.
        applyRootElement(rootElement, settings.get());
        cleanups.push(
          settings.subscribe((next) => {
            setLanguage(next.language);
            applyRootElement(rootElement, next);
          }),
        );
        const root = createRoot(rootElement);
        root.render(
          <StrictMode>
            <App services={services} />
          </StrictMode>,
        );
        cleanups.push(() => root.unmount());
      },
      placeNotice: () => services?.bar.placeNotice(),
      startBusyWatchdog: () => services?.sync.startWatchdog(),
      isPlacementBlocked: () => {
        if (!services) return false;
        return services.bar.isOccupied() || services.bar.splitDragStartedAt() !== null || services.sync.covered;
      },
      isDockMinimized: () => dockWindow.isMinimized(),
      firstFetch: (saved) => services?.sync.firstFetch(saved),
      startWatchers: async () => {
        if (!services) return undefined;
        const { sync } = services;
        const stopWatchers = await sync.startWatchers(listen);
        const stopLockShortcut = await listen('shortcut-lock-view', () => {
          const card = shownCard(store.get());
          if (card) void sync.toggleLock(card, true);
        });
        return () => {
          stopWatchers();
          stopLockShortcut();
        };
      },
      subscribeLauncherShortcut: () => listen('shortcut-open-launcher', () => services?.bar.togglePanel('launcher')),
    },
    { storage, suppressAnimations: (ms) => services?.bar.suppressAnimations(ms) },
  );

  const stop = view.stop;
  view.stop = () => {
    services?.sync.stop();
    services?.bar.stop();
    for (const cleanup of cleanups.splice(0)) cleanup();
    stop();
  };
  return { view, services: () => services };
}
