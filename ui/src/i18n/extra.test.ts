import { describe, expect, it } from 'vitest';
import { EXTRA_TABLES, extraEn } from './extra';
import { LANGUAGES, TEXT_TABLES, translate } from './index';

describe("the view's extra texts", () => {
  const keys = Object.keys(extraEn).sort();

  it.each(LANGUAGES.map((l) => l.value))('%s has every extra key, none empty, none shadowing a key of the main tables', (lang) => {
    const table: Record<string, string> = EXTRA_TABLES[lang];
    expect(Object.keys(table).sort()).toEqual(keys);
    for (const key of keys) {
      expect(table[key]?.trim(), key).not.toBe('');
      expect(key in TEXT_TABLES[lang], key).toBe(false);
      expect(translate(lang, key)).toBe(table[key]);
    }
  });

  it('are looked up with the same English fallback', () => {
    expect(translate('fr', 'view.simulatedDesktop')).toBe('Simulated desktop');
    expect(translate('ja', 'view.simulatedDesktop')).not.toBe('Simulated desktop');
  });
});
