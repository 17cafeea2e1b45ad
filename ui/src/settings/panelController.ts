// The settings panel's state and actions outside React: opening on a tab, the close sequence
// with its re-tile, the autostart switch, the screen information of the Layout tab, the reset
// of the appearance and hidden applications brought back.
import type { BarController } from '../bar/barController';
import type { DockScreens } from '../native/screens';
import { Observable } from '../state/observable';
import { needsRetile, type SettingsStore } from '../state/settingsStore';
import type { Invoke, SyncController } from '../sync/controller';
import type { DockStore } from '../state/dockStore';
import { APPEARANCE_DEFAULTS, type SettingsTab } from './options';
import { screenReport, type ScreenReport } from './screenInfo';
import type { ShortcutRegistrar } from './shortcutRegistrar';

export type ScreenState = { status: 'loading' } | { status: 'unknown' } | { status: 'ready'; report: ScreenReport };

export interface PanelState {
  tab: SettingsTab;
  autostart: boolean;
  /** The Layout tab's screen information; null until that tab is shown. */
  screen: ScreenState | null;
}

export const SETTINGS_CLOSE_NO_ANIMATION_MS = 500;
export const AFTER_RETILE_NO_ANIMATION_MS = 260;

export interface PanelOptions {
  bar: BarController;
  settings: SettingsStore;
  store: DockStore;
  sync: SyncController;
  shortcuts: ShortcutRegistrar;
  invoke: Invoke;
  screens: () => Promise<DockScreens>;
}

export class SettingsPanelController extends Observable<PanelState> {
  private readonly options: PanelOptions;
  private nextTab: SettingsTab | null = null;
  private autostartSeq = 0;
  private screenSeq = 0;

  constructor(options: PanelOptions) {
    super({ tab: 'appearance', autostart: false, screen: null });
    this.options = options;
    const { bar, shortcuts } = options;
    bar.setPanelHooks('settings', { opening: () => this.opening(), close: () => this.close() });
    // However the panel goes (closed, or replaced by the launcher), recording ends with it.
    bar.subscribe(() => {
      if (bar.get().panel !== 'settings' && shortcuts.get().recording !== null) shortcuts.stopRecording();
    });
  }

  isOpen = (): boolean => this.options.bar.get().panel === 'settings';

  /** The gear opens the Appearance tab, the account control the Account tab. */
  open(tab: SettingsTab = 'appearance'): void {
    this.nextTab = tab;
    this.options.bar.openPanel('settings');
  }

  private opening(): void {
    this.options.settings.clearPositionChanged();
    this.showTab(this.nextTab ?? 'appearance');
    this.nextTab = null;
  }

  /**
   * Cross, footer button, backdrop, Escape, the account control: the panel closes at once; one
   * frame later the window shrinks and, when the dock moved (with auto re-tile) or changed size
   * while a view is shown, that view is tiled again in the new free area.
   */
  close(): void {
    if (!this.isOpen()) return;
    const { bar, settings, store, sync, shortcuts } = this.options;
    shortcuts.stopRecording();
    const retile = needsRetile(settings.takeChangeFlags(), settings.get(), store.get().tiledWindows.length > 0);
    bar.dismissPanel({
      noAnimationMs: SETTINGS_CLOSE_NO_ANIMATION_MS,
      quickShrink: true,
      afterShrink: () => {
        if (!retile) return;
        void sync.retile().then(() => bar.suppressAnimations(AFTER_RETILE_NO_ANIMATION_MS));
      },
    });
  }

  showTab(tab: SettingsTab): void {
    this.set({ tab });
    if (tab === 'layout') void this.loadScreen();
  }

  private async loadScreen(): Promise<void> {
    const seq = ++this.screenSeq;
    this.set({ screen: { status: 'loading' } });
    let screen: ScreenState;
    try {
      const report = screenReport(await this.options.screens());
      screen = report ? { status: 'ready', report } : { status: 'unknown' };
    } catch (error) {
      console.error('[settings] monitor info failed', error);
      screen = { status: 'unknown' };
    }
    if (seq === this.screenSeq) this.set({ screen });
  }

  // ---- Autostart ------------------------------------------------------------------------------

  /** The state read with get_autostart at start. */
  showAutostart(enabled: boolean): void {
    this.set({ autostart: enabled });
  }

  /**
   * The switch shows the new value at once, then the registration state the native side reads
   * back; when the change fails, the real state is read again (off when that fails too).
   * Only the latest flip's answers are shown.
   */
  async setAutostart(enabled: boolean): Promise<void> {
    const seq = ++this.autostartSeq;
    const show = (value: boolean) => {
      if (seq === this.autostartSeq) this.set({ autostart: value });
    };
    show(enabled);
    const { invoke } = this.options;
    try {
      show((await invoke<boolean>('set_autostart', { enabled })) === true);
    } catch {
      try {
        show((await invoke<boolean>('get_autostart', {})) === true);
      } catch {
        show(false);
      }
    }
  }

  // ---- Appearance and hidden applications -----------------------------------------------------

  resetAppearance(): void {
    this.options.settings.update({ ...APPEARANCE_DEFAULTS });
  }

  /** The application's windows come back as cards at once: the list is fetched even when busy. */
  restoreHiddenApp(key: string): void {
    const { settings, sync } = this.options;
    const apps = settings.get().ignoredApps;
    if (!apps.some((app) => app.key === key)) return;
    settings.update({ ignoredApps: apps.filter((app) => app.key !== key) });
    void sync.fetchWindows(false, true);
  }
}
