// Texts of the first simple page that have no key in the i18n tables.
// The "simulated desktop" badge is a development aid of the Linux shell, not a product text.
const TEXTS = {
  'desktop.simulated': 'simulated desktop',
  'windows.empty': 'No windows',
} as const;

export type TextKey = keyof typeof TEXTS;

export function text(key: TextKey): string {
  return TEXTS[key];
}
