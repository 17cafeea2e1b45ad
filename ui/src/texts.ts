// Temporary local text lookup until ui/src/i18n/ (built on branch `i18n`) is merged.
// TODO(i18n): replace with translate(language, key) from './i18n'.
const TEXTS = {
  'desktop.simulated': 'simulated desktop',
  'windows.empty': 'No windows',
} as const;

export type TextKey = keyof typeof TEXTS;

export function text(key: TextKey): string {
  return TEXTS[key];
}
