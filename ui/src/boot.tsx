// Start-up of the page (the start-up order through startView): settings, language, root element,
// the dock model with its layout saver, the synchronisation and the bar.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { deferredIdentity, type IdentityProvider } from './account/identity';
import { identityConfigFrom, type IdentityWebConfig } from './account/identityConfig';
import { App } from './App';
import { hasPanel, registerPanel } from './bar/panels';
import { createDockServices, type DockServices } from './dock/services';
import { setLanguage } from './i18n';
import { registerLauncherPanel } from './launcher/Launcher';
import { dockWindow, getVersion, invoke, listen, processControl } from './native';
import { dockScreens } from './native/screens';
import { updater } from './native/updater';
import { createPanelServices, type PanelServices } from './settings/services';
import { SettingsPanel } from './settings/SettingsPanel';
import { DockStore } from './state/dockStore';
import { startLayoutSaver } from './state/layoutSaver';
import { applyRootElement } from './state/root';
import { startView, type StartedView } from './state/startup';
import { pageStorage, type KeyValueStorage } from './state/storage';
import { LockBook } from './sync/locks';

export interface BootedView {
  view: StartedView;
  services: () => DockServices | null;
  panels: () => PanelServices | null;
}

export interface IdentitySetup {
  identity: IdentityProvider | null;
  identityConfig: IdentityWebConfig | null;
}

/** The identity SDK, started with the build's web configuration; none when the build has none. */
function startIdentity(): IdentitySetup {
  const identityConfig = identityConfigFrom(import.meta.env);
  if (!identityConfig) return { identity: null, identityConfig: null };
  const identity = deferredIdentity(() => import('./account/firebaseIdentity').then(({ firebaseIdentity }) => firebaseIdentity(identityConfig)));
  return { identity, identityConfig };
}

/** `identity` replaces the build's identity SDK (the dev server's demo account). */
export function bootView(rootElement: HTMLElement, storage: KeyValueStorage = pageStorage(), setup?: IdentitySetup): BootedView {
  const store = new DockStore();
  const locks = new LockBook(storage);
  let services: DockServices | null = null;
  let panels: PanelServices | null = null;
  const cleanups: Array<() => void> = [];
  // Before anything renders: the identity SDK, which restores a persisted sign-in by itself.
  const { identity, identityConfig } = setup ?? startIdentity();
  registerLauncherPanel();
  registerPanel('settings', () => <SettingsPanel />);

  const view = startView(
    {
      applyLanguage: (language) => setLanguage(language),
      render: (settings) => {
        const created = createDockServices({ invoke, store, settings, storage, locks, isDockMinimized: () => dockWindow.isMinimized() });
        const { bar, sync } = created;
        bar.panelAvailable = hasPanel;
        services = created;
        panels = createPanelServices({
          dock: created,
          invoke,
          identity,
          identityConfig,
          updater,
          getVersion,
          relaunch: processControl.relaunch,
          screens: dockScreens,
        });
        cleanups.push(bar.attach(), created.split.attach(), created.launcher.attach());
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
            <App services={services} panels={panels} />
          </StrictMode>,
        );
        cleanups.push(() => root.unmount());
      },
      placeNotice: () => services?.bar.placeNotice(),
      subscribeSignIn: () => {
        if (!panels) return undefined;
        void panels.updates.readVersion();
        return panels.signIn.start();
      },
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
        const stopLockShortcut = await listen('shortcut-lock-view', () => void sync.toggleShownLock());
        return () => {
          stopWatchers();
          stopLockShortcut();
        };
      },
      startUpdateTimers: () => panels?.updates.startTimers(),
      registerShortcuts: () => panels?.shortcuts.start(),
      setAutostartSwitch: (enabled) => panels?.panel.showAutostart(enabled),
      subscribeLauncherShortcut: () => listen('shortcut-open-launcher', (payload) => services?.launcher.onShortcut(payload === true)),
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
  return { view, services: () => services, panels: () => panels };
}
