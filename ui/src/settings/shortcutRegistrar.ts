// The three global shortcuts: registration with the native core whenever a shortcut setting or
// the recording changes, the first-run defaults, and recording a new combination from the keyboard.
import { Observable } from '../state/observable';
import type { SettingsStore } from '../state/settingsStore';
import type { Invoke } from '../sync/controller';
import {
  REGISTRATION_ORDER,
  SHORTCUT_SETTING,
  recordKey,
  shortcutOf,
  type KeyPress,
  type ShortcutAction,
} from './shortcutKeys';

/** Tried once when the setting was never configured; a combination taken elsewhere leaves it empty. */
export const FIRST_RUN_SHORTCUTS: ReadonlyArray<readonly [ShortcutAction, string]> = [
  ['lock-view', 'Ctrl+KeyL'],
  ['open-launcher', 'Ctrl+Space'],
];

export interface ShortcutState {
  /** The action whose combination is being recorded. */
  recording: ShortcutAction | null;
  /** The error text of each action's last failed registration. */
  errors: Readonly<Record<ShortcutAction, string | null>>;
}

/** A key press as the page's capturing listener hands it over. */
export interface CapturedKey extends KeyPress {
  preventDefault(): void;
  stopImmediatePropagation(): void;
}

type KeyTarget = Pick<Window, 'addEventListener' | 'removeEventListener'>;

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export class ShortcutRegistrar extends Observable<ShortcutState> {
  private readonly settings: SettingsStore;
  private readonly invoke: Invoke;
  private readonly keys: KeyTarget | null;
  private readonly sent: Record<ShortcutAction, number> = { 'open-launcher': 0, 'toggle-dock': 0, 'lock-view': 0 };
  private roundQueued = false;
  private stopped = false;
  private unsubscribe: (() => void) | null = null;
  private readonly onKeyDown = (event: Event) => this.handleKey(event as KeyboardEvent);

  constructor(options: { settings: SettingsStore; invoke: Invoke; keys?: KeyTarget | null }) {
    super({ recording: null, errors: { 'open-launcher': null, 'toggle-dock': null, 'lock-view': null } });
    this.settings = options.settings;
    this.invoke = options.invoke;
    this.keys = options.keys === undefined ? (typeof window === 'undefined' ? null : window) : options.keys;
  }

  /**
   * Start-up: registers the shortcuts of the settings, then tries the first-run defaults; from
   * then on every change of a shortcut setting registers again. Returns the teardown.
   */
  async start(): Promise<() => void> {
    this.unsubscribe = this.settings.subscribe((next, previous) => {
      if (REGISTRATION_ORDER.some((action) => shortcutOf(next, action) !== shortcutOf(previous, action))) this.scheduleRound();
    });
    this.registerAll();
    for (const [action, shortcut] of FIRST_RUN_SHORTCUTS) {
      const key = SHORTCUT_SETTING[action];
      if (this.stopped || this.settings.get()[key] !== null) continue;
      try {
        await this.invoke('set_shortcut', { action, shortcut });
        if (!this.stopped) this.settings.update({ [key]: shortcut });
      } catch {
        if (!this.stopped) this.settings.update({ [key]: '' });
      }
    }
    return () => this.stop();
  }

  stop(): void {
    this.stopped = true;
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.keys?.removeEventListener('keydown', this.onKeyDown, true);
  }

  private scheduleRound(): void {
    if (this.roundQueued) return;
    this.roundQueued = true;
    queueMicrotask(() => {
      this.roundQueued = false;
      this.registerAll();
    });
  }

  /**
   * One registration round: every action with a configured setting is sent, suspended (null)
   * while it is recorded, empty text as none. Only the answer to an action's latest send counts.
   */
  private registerAll(): void {
    if (this.stopped) return;
    const settings = this.settings.get();
    const { recording } = this.get();
    for (const action of REGISTRATION_ORDER) {
      const value = shortcutOf(settings, action);
      if (value === null) continue;
      const shortcut = recording === action || value === '' ? null : value;
      const seq = ++this.sent[action];
      this.invoke('set_shortcut', { action, shortcut }).then(
        () => {
          if (seq === this.sent[action] && this.get().recording !== action) this.setError(action, null);
        },
        (error: unknown) => {
          if (seq === this.sent[action]) this.setError(action, errorText(error));
        },
      );
    }
  }

  private setError(action: ShortcutAction, error: string | null): void {
    const errors = this.get().errors;
    if (errors[action] !== error) this.set({ errors: { ...errors, [action]: error } });
  }

  // ---- Recording ------------------------------------------------------------------------------

  /** The recorder button: starts recording this action, or stops when it is already recording. */
  toggleRecording(action: ShortcutAction): void {
    this.setRecording(this.get().recording === action ? null : action);
  }

  stopRecording(): void {
    this.setRecording(null);
  }

  private setRecording(recording: ShortcutAction | null): void {
    if (this.get().recording === recording) return;
    if (recording === null) this.keys?.removeEventListener('keydown', this.onKeyDown, true);
    else if (this.get().recording === null) this.keys?.addEventListener('keydown', this.onKeyDown, true);
    this.set({ recording });
    this.scheduleRound();
  }

  /** The clear button: no shortcut for this action. */
  clear(action: ShortcutAction): void {
    this.settings.update({ [SHORTCUT_SETTING[action]]: '' });
  }

  /** Every key press in the page while recording: taken before other handlers, its default suppressed. */
  handleKey(event: CapturedKey): void {
    const action = this.get().recording;
    if (action === null) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const recorded = recordKey(event);
    if (recorded.kind === 'ignore') return;
    this.setRecording(null);
    if (recorded.kind === 'clear') this.clear(action);
    else if (recorded.kind === 'set') this.settings.update({ [SHORTCUT_SETTING[action]]: recorded.shortcut });
  }
}
