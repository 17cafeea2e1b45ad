import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from './en';
import {
  LANGUAGES,
  TEXT_TABLES,
  getLanguage,
  normalizeLanguage,
  setLanguage,
  t,
  translate,
  translateWith,
} from './index';

// Written independently of the lookup code: a placeholder is a name of letters, digits
// and underscores in braces.
function placeholderNames(text: string): string[] {
  return [...new Set(Array.from(text.matchAll(/\{(\w+)\}/g), (m) => m[1] ?? ''))].sort();
}

const englishKeys = Object.keys(en).sort();

describe('text tables', () => {
  it('the English reference table holds 276 keys', () => {
    expect(englishKeys).toHaveLength(276);
  });

  describe.each(LANGUAGES.map((language) => language.value))('%s', (lang) => {
    const table: Readonly<Record<string, string>> = TEXT_TABLES[lang];

    it('has exactly the English keys', () => {
      expect(Object.keys(table).sort()).toEqual(englishKeys);
    });

    it('keeps the placeholders of every English text, and has no empty text', () => {
      for (const [key, english] of Object.entries(en)) {
        const text = table[key] ?? '';
        expect(text.trim(), key).not.toBe('');
        expect(placeholderNames(text), key).toEqual(placeholderNames(english));
      }
    });
  });

  it.each(['zh', 'ja', 'ko', 'es', 'vi'] as const)(
    '%s keeps "Dock" in Latin letters wherever English names the bar, except in the size labels',
    (lang) => {
      const sizeLabels = ['settings.dockHeight', 'settings.dockWidth'];
      for (const [key, english] of Object.entries(en)) {
        const text = TEXT_TABLES[lang][key as keyof typeof en];
        const namesBar = /\bdock\b/i.test(english);
        if (sizeLabels.includes(key)) expect(text, key).not.toMatch(/dock/i);
        else if (namesBar) expect(text, key).toMatch(/\bDock\b/);
      }
    },
  );
});

describe('fixed texts', () => {
  it.each([
    ['en', 'notice.adminBlocked', '"{title}" is running as Admin, so Windows blocks a non-admin dock from controlling it. Run NimbraDock as Administrator or turn off Admin for this app.'],
    ['en', 'notice.openFailed', 'Can\'t open "{title}" (the window is running as Admin or the system blocked restoring it).'],
    ['en', 'notice.mergeHint', '{count} cards selected ({apps} apps) · drag one up, or right-click → Open these as a view'],
    ['en', 'card.tipGroup', 'Click: Restore split-screen group\nRight-click: Ungroup options'],
    ['en', 'settings.trayModeSub', 'Show the Dock under "Show hidden icons" instead of on the taskbar'],
    ['en', 'settings.opacitySub', 'Dock background opacity (0% fully transparent – 100% solid)'],
    ['en', 'settings.shortcutRecording', 'Press a key combo…'],
    ['en', 'split.halfRight', 'Right half ▶'],
    ['en', 'fb.unauthorizedDomain', 'Domain "{host}" has not been added to Authorized Domains in the Firebase Console (Authentication > Settings).'],
    ['zh', 'tray.toggleDock', '显示 / 隐藏 Dock'],
    ['ja', 'tray.toggleDock', 'Dock を表示 / 非表示'],
    ['ko', 'tray.toggleDock', 'Dock 표시 / 숨기기'],
    ['es', 'tray.toggleDock', 'Mostrar / ocultar Dock'],
    ['vi', 'tray.toggleDock', 'Ẩn / hiện Dock'],
    ['zh', 'action.openApp', '打开应用'],
    ['ja', 'action.openApp', 'アプリを開く'],
    ['ko', 'action.openApp', '앱 열기'],
    ['es', 'action.openApp', 'Abrir app'],
    ['vi', 'action.openApp', 'Mở App'],
    ['zh', 'action.collapse', '全部收起'],
    ['ja', 'action.collapse', 'すべて最小化'],
    ['ko', 'action.collapse', '모두 최소화'],
    ['es', 'action.collapse', 'Minimizar'],
    ['vi', 'action.collapse', 'Thu gọn'],
    ['zh', 'tray.quit', '退出'],
    ['ja', 'tray.quit', '終了'],
    ['ko', 'tray.quit', '종료'],
    ['es', 'tray.quit', 'Salir'],
    ['vi', 'tray.quit', 'Thoát'],
  ])('%s %s', (lang, key, expected) => {
    expect(translate(lang, key)).toBe(expected);
  });
});

describe('languages', () => {
  it('are offered in picker order with their labels and flags', () => {
    expect(LANGUAGES).toEqual([
      { value: 'en', label: 'English', flag: '\u{1F1FA}\u{1F1F8}' },
      { value: 'zh', label: '简体中文', flag: '\u{1F1E8}\u{1F1F3}' },
      { value: 'ja', label: '日本語', flag: '\u{1F1EF}\u{1F1F5}' },
      { value: 'ko', label: '한국어', flag: '\u{1F1F0}\u{1F1F7}' },
      { value: 'es', label: 'Español', flag: '\u{1F1EA}\u{1F1F8}' },
      { value: 'vi', label: 'Tiếng Việt', flag: '\u{1F1FB}\u{1F1F3}' },
    ]);
  });

  it.each([
    ['en', 'en'],
    ['zh', 'zh'],
    ['ja', 'ja'],
    ['ko', 'ko'],
    ['es', 'es'],
    ['vi', 'vi'],
    ['fr', 'en'],
    ['EN', 'en'],
    [' ja', 'en'],
    ['', 'en'],
    ['constructor', 'en'],
    ['__proto__', 'en'],
    [undefined, 'en'],
    [null, 'en'],
    [42, 'en'],
    [{}, 'en'],
  ])('normalises %j to %s', (value, expected) => {
    expect(normalizeLanguage(value)).toBe(expected);
  });
});

describe('lookup', () => {
  const tables = {
    en: { greeting: 'Hello', farewell: 'Goodbye' },
    ja: { greeting: 'こんにちは', blank: '' },
  };

  it.each([
    ['the language has the text', 'ja', 'greeting', 'こんにちは'],
    ['an empty text is still a text', 'ja', 'blank', ''],
    ['the language lacks the key: English', 'ja', 'farewell', 'Goodbye'],
    ['the language has no table: English', 'fr', 'greeting', 'Hello'],
    ['no table holds the key: the key itself', 'ja', 'missing.key', 'missing.key'],
    ['a prototype name is no key', 'ja', 'constructor', 'constructor'],
    ['a prototype name is no language', '__proto__', 'greeting', 'Hello'],
  ])('%s', (_rule, lang, key, expected) => {
    expect(translateWith(tables, lang, key)).toBe(expected);
  });

  it.each([
    ['a stored language that is not offered falls back to English', 'fr', 'tray.quit', undefined, 'Quit'],
    ['a key that no table holds shows the key', 'vi', 'no.such.key', undefined, 'no.such.key'],
    ['a placeholder without a value keeps its braces', 'en', 'update.version', undefined, 'Version {version}'],
    ['the language text is filled', 'ja', 'update.version', { version: '2.1.0' }, 'バージョン 2.1.0'],
  ])('%s', (_rule, lang, key, values, expected) => {
    expect(translate(lang, key, values)).toBe(expected);
  });
});

describe('placeholders', () => {
  it.each([
    ['without values nothing is replaced', 'Close {count} apps', undefined, 'Close {count} apps'],
    ['empty values replace nothing', 'Close {count} apps', {}, 'Close {count} apps'],
    ['a named value is replaced', 'Version {version}', { version: '1.4.0' }, 'Version 1.4.0'],
    ['a number is turned into text', 'Downloading… {percent}%', { percent: 42 }, 'Downloading… 42%'],
    ['zero is a value', 'Close {count} apps', { count: 0 }, 'Close 0 apps'],
    ['an empty string is a value', 'Account: {name}', { name: '' }, 'Account: '],
    ['every occurrence is replaced', '{a} and {a}', { a: 'x' }, 'x and x'],
    ['placeholders without a value stay', '{count} cards ({apps} apps)', { count: 3 }, '3 cards ({apps} apps)'],
    ['values without a placeholder are ignored', 'Version {version}', { other: 'x' }, 'Version {version}'],
    ['names may hold digits and underscores', '{a_1}/{B2}', { a_1: 'p', B2: 'q' }, 'p/q'],
    ['braces around other characters are no placeholder', '{not-a-name} {a b} {}', { 'not-a-name': 'x' }, '{not-a-name} {a b} {}'],
    ['a value is not expanded again', '{count} cards ({apps} apps)', { count: '{apps}', apps: 2 }, '{apps} cards (2 apps)'],
    ['replacement patterns in a value are literal', 'Signed in: {name}', { name: "$& $' $1" }, "Signed in: $& $' $1"],
    ['a prototype name is no value', 'Value {toString}', {}, 'Value {toString}'],
    ['a value left undefined is no value', 'Account: {name}', { name: undefined }, 'Account: {name}'],
  ])('%s', (_rule, text, values, expected) => {
    const tables = { en: { k: text } };
    expect(translateWith(tables, 'en', 'k', values as Record<string, string | number> | undefined)).toBe(expected);
  });

  it('fills real texts in every language with the same values', () => {
    for (const { value } of LANGUAGES) {
      const text = translate(value, 'notice.mergeHint', { count: 5, apps: 3 });
      expect(text, value).toContain('5');
      expect(text, value).toContain('3');
      expect(text, value).not.toMatch(/\{\w+\}/);
    }
  });
});

describe('current language', () => {
  afterEach(() => {
    setLanguage('en');
    vi.unstubAllGlobals();
  });

  it('starts as English and switches every later text at once', () => {
    expect(getLanguage()).toBe('en');
    expect(t('ctx.minimize')).toBe('Minimize');
    setLanguage('ko');
    expect(t('ctx.minimize')).toBe('최소화');
    expect(t('ctx.groupTitle', { count: 2 })).toBe('창 2개 그룹');
  });

  it('is normalised and sets the page language attribute', () => {
    const documentElement = { lang: '' };
    vi.stubGlobal('document', { documentElement });
    expect(setLanguage('vi')).toBe('vi');
    expect(documentElement.lang).toBe('vi');
    expect(setLanguage('fr')).toBe('en');
    expect(documentElement.lang).toBe('en');
    expect(t('tray.quit')).toBe('Quit');
  });
});
