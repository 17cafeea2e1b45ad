// Shortcut text: from a key press while recording, and its display form.
import type { Settings } from '../state/settings';

export type ShortcutAction = 'open-launcher' | 'toggle-dock' | 'lock-view';
export type ShortcutSettingKey = 'openLauncherShortcut' | 'toggleDockShortcut' | 'lockViewShortcut';

export interface ShortcutRow {
  readonly action: ShortcutAction;
  readonly setting: ShortcutSettingKey;
  readonly title: string;
  readonly sub: string;
}

/** The rows of the Behavior tab, in their order. */
export const SHORTCUT_ROWS: readonly ShortcutRow[] = [
  { action: 'open-launcher', setting: 'openLauncherShortcut', title: 'settings.openLauncherShortcut', sub: 'settings.openLauncherShortcutSub' },
  { action: 'toggle-dock', setting: 'toggleDockShortcut', title: 'settings.toggleDockShortcut', sub: 'settings.toggleDockShortcutSub' },
  { action: 'lock-view', setting: 'lockViewShortcut', title: 'settings.lockViewShortcut', sub: 'settings.lockViewShortcutSub' },
];

export const SHORTCUT_SETTING: Readonly<Record<ShortcutAction, ShortcutSettingKey>> = {
  'open-launcher': 'openLauncherShortcut',
  'toggle-dock': 'toggleDockShortcut',
  'lock-view': 'lockViewShortcut',
};

/** The order in which the actions are registered with the native core. */
export const REGISTRATION_ORDER: readonly ShortcutAction[] = ['toggle-dock', 'open-launcher', 'lock-view'];

export const shortcutOf = (settings: Settings, action: ShortcutAction): string | null => settings[SHORTCUT_SETTING[action]];

/** The parts of a keyboard event the recorder reads. */
export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export type RecordedKey =
  /** Escape alone: recording ends and the shortcut stays. */
  | { kind: 'keep' }
  /** Backspace or Delete alone: the shortcut becomes empty. */
  | { kind: 'clear' }
  | { kind: 'set'; shortcut: string }
  /** A modifier alone, a letter without modifiers, a press without a key code. */
  | { kind: 'ignore' };

const MODIFIER_CODES: ReadonlySet<string> = new Set([
  'ControlLeft',
  'ControlRight',
  'ShiftLeft',
  'ShiftRight',
  'AltLeft',
  'AltRight',
  'MetaLeft',
  'MetaRight',
  'OSLeft',
  'OSRight',
]);

const FUNCTION_KEY = /^F([1-9]|1[0-9]|2[0-4])$/;

export function recordKey(press: KeyPress): RecordedKey {
  const modifiers = [press.ctrlKey && 'Ctrl', press.altKey && 'Alt', press.shiftKey && 'Shift', press.metaKey && 'Super'].filter(
    (m): m is string => typeof m === 'string',
  );
  if (modifiers.length === 0) {
    if (press.code === 'Escape') return { kind: 'keep' };
    if (press.code === 'Backspace' || press.code === 'Delete') return { kind: 'clear' };
  }
  if (!press.code || MODIFIER_CODES.has(press.code)) return { kind: 'ignore' };
  if (modifiers.length === 0 && !FUNCTION_KEY.test(press.code)) return { kind: 'ignore' };
  return { kind: 'set', shortcut: [...modifiers, press.code].join('+') };
}

const PUNCTUATION: Readonly<Record<string, string>> = {
  Backquote: '`',
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Backslash: '\\',
  Semicolon: ';',
  Quote: "'",
  Comma: ',',
  Period: '.',
  Slash: '/',
};

function displayPart(part: string): string {
  if (part === 'Super') return 'Win';
  if (/^Key[A-Z]$/.test(part)) return part.slice(3);
  if (/^Digit[0-9]$/.test(part)) return part.slice(5);
  if (part.startsWith('Numpad') && part.length > 'Numpad'.length) return `Num ${part.slice(6)}`;
  if (/^Arrow(Up|Down|Left|Right)$/.test(part)) return part.slice(5);
  return Object.prototype.hasOwnProperty.call(PUNCTUATION, part) ? (PUNCTUATION[part] ?? part) : part;
}

/** "Ctrl+KeyL" shows as "Ctrl + L"; "Super+Numpad1" as "Win + Num 1". */
export function displayShortcut(shortcut: string): string {
  return shortcut.split('+').map(displayPart).join(' + ');
}
