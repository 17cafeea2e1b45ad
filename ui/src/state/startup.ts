// The start-up order of the view. Steps owned by other modules are hooks that the
// later view passes in; the commands owned by the settings module are sent here through ../native.
import { setLanguage, translate } from '../i18n';
import { dockWindow, invoke } from '../native';
import { currentBarThickness, getCurrentBarSize, type Settings } from './settings';
import { SettingsStore, sendIgnoringResult, type SendCommand } from './settingsStore';
import { pageStorage, type KeyValueStorage } from './storage';
import type { SavedLayout } from '../model';
import { readSavedLayout } from './stores';

export type Teardown = () => void;
// Hooks may return nothing, a teardown, or a promise of either.
// eslint-disable-next-line @typescript-eslint/no-invalid-void-type
type MaybeTeardown = Teardown | void | Promise<Teardown | void>;

export const DOCK_TO_TOP_DELAYS_MS = [0, 180, 550] as const;
export const APPBAR_DELAY_MS = 650;

export interface StartupHooks {
  /** Step 1: translation tables in place, identity SDK initialised. */
  prepare?(): void;
  /** Step 2: applies the interface language; the default is i18n's setLanguage (page lang attribute too). */
  applyLanguage?(language: Settings['language']): void;
  /** Step 3: the first render. */
  render(store: SettingsStore, savedLayout: SavedLayout | null): void;
  /** Step 4: notice placement; the default (no notice) sends set_dock_toast_rect {rect: null}. */
  placeNotice?(): void;
  /** Step 5: sign-in subscription and program version. */
  subscribeSignIn?(): MaybeTeardown;
  /** Step 6: the busy watchdog. */
  startBusyWatchdog?(): MaybeTeardown;
  /** Step 7: true while the launcher, settings panel or context menu is open, a split drag runs, or the dock is covered. */
  isPlacementBlocked?(): boolean;
  /** Step 7: whether the dock window is minimised; defaults to the shell's window state. */
  isDockMinimized?(): Promise<boolean>;
  /** Step 8: the first window fetch with restore of the saved layout. */
  firstFetch?(savedLayout: SavedLayout | null): MaybeTeardown;
  /** Step 9: window events, lock poll, "shortcut-lock-view", status poll, watchers. */
  startWatchers?(): MaybeTeardown;
  /** Step 10: update timers. */
  startUpdateTimers?(): MaybeTeardown;
  /** Step 11: the shortcuts from the settings, then the first-run defaults. */
  registerShortcuts?(store: SettingsStore): MaybeTeardown;
  /** Step 12: "shortcut-open-launcher" subscription. */
  subscribeLauncherShortcut?(): MaybeTeardown;
  /** Step 14: the autostart switch of the settings panel. */
  setAutostartSwitch?(enabled: boolean): void;
  /** Tray labels in a language; defaults to the i18n texts of tray.toggleDock and tray.quit. */
  trayLabels?(language: Settings['language']): { toggleLabel: string; quitLabel: string };
}

export interface StartupOptions {
  storage?: KeyValueStorage;
  store?: SettingsStore;
  send?: SendCommand;
  suppressAnimations?: (ms: number) => void;
}

export interface StartedView {
  store: SettingsStore;
  savedLayout: SavedLayout | null;
  /** Resolves once every step has run (step 14's answer may still be pending). */
  ready: Promise<void>;
  stop(): void;
}

function defaultApplyLanguage(language: string): void {
  setLanguage(language);
}

const translatedTrayLabels = (language: string) => ({
  toggleLabel: translate(language, 'tray.toggleDock'),
  quitLabel: translate(language, 'tray.quit'),
});

export function startView(hooks: StartupHooks, options: StartupOptions = {}): StartedView {
  const storage = options.storage ?? pageStorage();
  const rawSend = options.send ?? sendIgnoringResult;
  const teardowns: Teardown[] = [];
  const timers: ReturnType<typeof setTimeout>[] = [];
  let stopped = false;
  // Nothing is sent once the view has stopped, even by a step that was still waiting.
  const send: SendCommand = (command, args) => {
    if (!stopped) rawSend(command, args);
  };
  const keep = async (result: MaybeTeardown) => {
    const teardown = await result;
    if (!teardown) return;
    if (stopped) teardown();
    else teardowns.push(teardown);
  };
  const later = (ms: number, fn: () => void) => {
    if (stopped) return;
    if (ms === 0) fn();
    else timers.push(setTimeout(fn, ms));
  };
  // A step that fails is logged and start-up goes on with the next one; after stop() no
  // further step starts.
  const step = async (name: string, run: () => MaybeTeardown | undefined) => {
    if (stopped) return;
    try {
      await keep(run());
    } catch (error) {
      console.error(`[startup] ${name} failed:`, error);
    }
  };
  const stepNow = (name: string, run: () => void) => {
    try {
      run();
    } catch (error) {
      console.error(`[startup] ${name} failed:`, error);
    }
  };

  // 1. Before anything renders.
  stepNow('prepare', () => hooks.prepare?.());
  const savedLayout = readSavedLayout(storage);

  // 2. Settings, current bar size (set by the store), interface language.
  const store =
    options.store ?? new SettingsStore({ storage, send: rawSend, ...(options.suppressAnimations ? { suppressAnimations: options.suppressAnimations } : {}) });
  stepNow('language', () => (hooks.applyLanguage ?? defaultApplyLanguage)(store.get().language));

  // 3. First render.
  stepNow('render', () => hooks.render(store, savedLayout));

  const ready = (async () => {
    // 4. Notice placement.
    await step('notice placement', () => {
      if (hooks.placeNotice) hooks.placeNotice();
      else send('set_dock_toast_rect', { rect: null });
    });
    // 5, 6.
    await step('sign-in subscription', () => hooks.subscribeSignIn?.());
    await step('busy watchdog', () => hooks.startBusyWatchdog?.());

    // 7. Initial placement; sizes and position are read when each command is sent.
    await step('initial placement', () => {
      const size = getCurrentBarSize();
      send('set_dock_sizes', { height: size.height, width: size.width });
      for (const delay of DOCK_TO_TOP_DELAYS_MS) {
        later(delay, () => {
          try {
            if (hooks.isPlacementBlocked?.()) return;
          } catch (error) {
            console.error('[startup] placement test failed:', error);
          }
          const position = store.get().dockPosition;
          send('dock_manager_to_top', { position, barHeight: currentBarThickness(position) });
        });
      }
      later(APPBAR_DELAY_MS, () => {
        const minimized = (async () => (hooks.isDockMinimized ? hooks.isDockMinimized() : dockWindow.isMinimized()))();
        minimized
          .catch(() => false)
          .then((isMinimized) => {
            if (isMinimized) return;
            send('set_dock_appbar', { enabled: true, position: store.get().dockPosition });
          });
      });
    });

    // 8-10.
    await step('first fetch', () => hooks.firstFetch?.(savedLayout));
    await step('watchers', () => hooks.startWatchers?.());
    await step('update timers', () => hooks.startUpdateTimers?.());

    // 11. Shortcuts.
    await step('shortcuts', () => hooks.registerShortcuts?.(store));

    // 12.
    await step('launcher shortcut', () => hooks.subscribeLauncherShortcut?.());

    // 13. Tray mode, again on every change of trayMode or language.
    await step('tray mode', () => {
      const trayLabels = hooks.trayLabels ?? translatedTrayLabels;
      const sendTrayMode = (settings: Settings) =>
        send('set_tray_mode', { enabled: settings.trayMode, ...trayLabels(settings.language) });
      sendTrayMode(store.get());
      return store.subscribe((next, previous) => {
        if (next.trayMode !== previous.trayMode || next.language !== previous.language) sendTrayMode(next);
      });
    });

    // 14. Autostart state.
    await step('autostart', () => {
      invoke<boolean>('get_autostart', {})
        .then((enabled) => {
          if (!stopped) hooks.setAutostartSwitch?.(enabled === true);
        })
        .catch(() => undefined);
    });
  })();

  return {
    store,
    savedLayout,
    ready,
    stop() {
      if (stopped) return;
      stopped = true;
      for (const timer of timers) clearTimeout(timer);
      for (const teardown of teardowns.splice(0)) {
        try {
          teardown();
        } catch (error) {
          console.error('[startup] teardown failed:', error);
        }
      }
      rawSend('set_dock_toast_rect', { rect: null });
    },
  };
}
