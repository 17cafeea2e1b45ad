// Load and update of the settings record with its order of effects.
import type { PageCommand } from '../native/commands';
import { invoke } from '../native';
import { readJson, writeJson, pageStorage, type KeyValueStorage } from './storage';
import {
  SETTINGS_STORAGE_KEY,
  barThickness,
  effectiveBarHeight,
  mergeSettings,
  normalizeSettings,
  refreshCurrentBarSize,
  type Settings,
} from './settings';

/** Animations are suppressed this long before the re-render when the dock position changes. */
export const POSITION_CHANGE_NO_ANIMATION_MS = 360;

export type SendCommand = (command: PageCommand, args: Record<string, unknown>) => void;

/** Placement commands are sent without waiting for or checking their answers. */
export const sendIgnoringResult: SendCommand = (command, args) => {
  invoke(command, args).catch(() => undefined);
};

export interface SettingsStoreOptions {
  storage?: KeyValueStorage;
  send?: SendCommand;
  /** The window after a change during which the bar does not animate. */
  suppressAnimations?: (ms: number) => void;
}

export interface ChangeFlags {
  positionChanged: boolean;
  sizeChanged: boolean;
}

export type SettingsListener = (next: Settings, previous: Settings) => void;

/** Missing or unparsable → the defaults; otherwise each key normalised. */
export function loadSettings(storage: KeyValueStorage): Settings {
  return normalizeSettings(readJson(storage, SETTINGS_STORAGE_KEY));
}

/** The re-tile rule read when the settings panel closes. */
export function needsRetile(flags: ChangeFlags, settings: Settings, viewShown: boolean): boolean {
  return viewShown && ((flags.positionChanged && settings.autoRetileOnMove) || flags.sizeChanged);
}

export class SettingsStore {
  private settings: Settings;
  private readonly storage: KeyValueStorage;
  private readonly send: SendCommand;
  private readonly suppress: (ms: number) => void;
  private readonly listeners = new Set<SettingsListener>();
  private flags: ChangeFlags = { positionChanged: false, sizeChanged: false };

  constructor(options: SettingsStoreOptions = {}) {
    this.storage = options.storage ?? pageStorage();
    this.send = options.send ?? sendIgnoringResult;
    this.suppress = options.suppressAnimations ?? (() => undefined);
    this.settings = loadSettings(this.storage);
    refreshCurrentBarSize(this.settings);
  }

  get = (): Settings => this.settings;

  /** Listeners run at the re-render step of an update (step 2). */
  subscribe = (listener: SettingsListener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  update(partial: Partial<Settings>): Settings {
    const previous = this.settings;
    const next = mergeSettings(previous, partial);
    const positionChanged = 'dockPosition' in partial && next.dockPosition !== previous.dockPosition;
    const sizeChanged =
      effectiveBarHeight(next) !== effectiveBarHeight(previous) || next.dockWidth !== previous.dockWidth;

    if (positionChanged) this.suppress(POSITION_CHANGE_NO_ANIMATION_MS);

    this.settings = next;
    const size = refreshCurrentBarSize(next);
    for (const listener of [...this.listeners]) listener(next, previous);

    if (sizeChanged) {
      this.flags.sizeChanged = true;
      this.send('set_dock_sizes', { height: size.height, width: size.width });
    }

    writeJson(this.storage, SETTINGS_STORAGE_KEY, next);

    if (positionChanged) {
      this.flags.positionChanged = true;
      this.send('set_dock_position', { position: next.dockPosition, barSize: barThickness(next.dockPosition, size) });
    }
    return next;
  }

  /** Opening the settings panel forgets earlier position changes; size changes still count. */
  clearPositionChanged(): void {
    this.flags = { ...this.flags, positionChanged: false };
  }

  /** Reads and clears the position-changed and size-changed flags. */
  takeChangeFlags(): ChangeFlags {
    const flags = this.flags;
    this.flags = { positionChanged: false, sizeChanged: false };
    return flags;
  }
}
