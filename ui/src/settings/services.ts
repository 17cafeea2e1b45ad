// The settings panel, the shortcuts, sign-in and updates, wired to the bar and the
// synchronisation of the page.
import type { BarServices } from '../bar/context';
import type { IdentityProvider } from '../account/identity';
import type { IdentityWebConfig } from '../account/identityConfig';
import { SignInController } from '../account/signIn';
import { UpdateController } from '../account/updates';
import type { DockScreens } from '../native/screens';
import type { Updater } from '../native/updater';
import type { Invoke } from '../sync/controller';
import { SettingsPanelController } from './panelController';
import { ShortcutRegistrar } from './shortcutRegistrar';

export interface PanelServices {
  panel: SettingsPanelController;
  shortcuts: ShortcutRegistrar;
  signIn: SignInController;
  updates: UpdateController;
}

export interface PanelServiceOptions {
  dock: BarServices;
  invoke: Invoke;
  identity: IdentityProvider | null;
  identityConfig: IdentityWebConfig | null;
  updater: Updater;
  getVersion(): Promise<string>;
  relaunch(): Promise<unknown>;
  screens(): Promise<DockScreens>;
  /** Where the recorder listens for key presses; none in tests that hand keys over directly. */
  keys?: Pick<Window, 'addEventListener' | 'removeEventListener'> | null;
}

export function createPanelServices(options: PanelServiceOptions): PanelServices {
  const { dock, invoke } = options;
  const { bar } = dock;
  const shortcuts = new ShortcutRegistrar({ settings: dock.settings, invoke, ...(options.keys !== undefined ? { keys: options.keys } : {}) });
  const panel = new SettingsPanelController({ bar, settings: dock.settings, store: dock.store, sync: dock.sync, shortcuts, invoke, screens: options.screens });
  const signIn = new SignInController({
    identity: options.identity,
    config: options.identityConfig,
    invoke,
    ui: {
      notice: bar.notice,
      closeForSignIn: () => bar.dismissPanel({ quickShrink: true }),
      openAccountTab: () => panel.open('account'),
    },
  });
  const updates = new UpdateController({
    updater: options.updater,
    getVersion: options.getVersion,
    relaunch: options.relaunch,
    notice: (key, values) => bar.notice(key, values),
  });
  return { panel, shortcuts, signIn, updates };
}
