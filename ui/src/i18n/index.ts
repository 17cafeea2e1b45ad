import { en, type TextTable, type TranslationKey } from './en';
import { es } from './es';
import { ja } from './ja';
import { ko } from './ko';
import { vi } from './vi';
import { zh } from './zh';
import { EXTRA_TABLES, type ExtraKey } from './extra';

export type { TextTable, TranslationKey };
export type { ExtraKey };

export type Language = 'en' | 'zh' | 'ja' | 'ko' | 'es' | 'vi';

export interface LanguageOption {
  readonly value: Language;
  readonly label: string;
  readonly flag: string;
}

/** The languages in the order the picker shows them. */
export const LANGUAGES: readonly LanguageOption[] = [
  { value: 'en', label: 'English', flag: '🇺🇸' },
  { value: 'zh', label: '简体中文', flag: '🇨🇳' },
  { value: 'ja', label: '日本語', flag: '🇯🇵' },
  { value: 'ko', label: '한국어', flag: '🇰🇷' },
  { value: 'es', label: 'Español', flag: '🇪🇸' },
  { value: 'vi', label: 'Tiếng Việt', flag: '🇻🇳' },
];

export const DEFAULT_LANGUAGE: Language = 'en';

export const TEXT_TABLES: Readonly<Record<Language, TextTable>> = { en, zh, ja, ko, es, vi };

/** What `translate` looks in: the main tables with the view's few extra texts laid over them. */
const LOOKUP_TABLES: Readonly<Record<Language, TextsByKey>> = {
  en: { ...en, ...EXTRA_TABLES.en },
  zh: { ...zh, ...EXTRA_TABLES.zh },
  ja: { ...ja, ...EXTRA_TABLES.ja },
  ko: { ...ko, ...EXTRA_TABLES.ko },
  es: { ...es, ...EXTRA_TABLES.es },
  vi: { ...vi, ...EXTRA_TABLES.vi },
};

/** Values for placeholders; each is turned into text where its {name} appears. */
export type TranslationValues = Readonly<Record<string, string | number>>;

/** Texts by key; a table may lack keys. */
export type TextsByKey = Readonly<Partial<Record<string, string>>>;

const hasOwn = (object: object, key: string): boolean =>
  Object.prototype.hasOwnProperty.call(object, key);

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && hasOwn(TEXT_TABLES, value);
}

/** A stored or chosen language value as one of the offered languages; anything else is English. */
export function normalizeLanguage(value: unknown): Language {
  return isLanguage(value) ? value : DEFAULT_LANGUAGE;
}

function lookup(table: TextsByKey | undefined, key: string): string | undefined {
  // Own keys only: a key such as "constructor" must not find the prototype's function.
  return table !== undefined && hasOwn(table, key) ? table[key] : undefined;
}

/**
 * Replaces each {name} whose name is among the values, in one pass, so that a value which
 * itself contains braces is shown as it is. Placeholders without a value stay untouched.
 */
export function fillPlaceholders(text: string, values: TranslationValues): string {
  return text.replace(PLACEHOLDER, (placeholder, name: string) => {
    if (!hasOwn(values, name)) return placeholder;
    const value: unknown = values[name];
    // A value left undefined by the caller is no value: "undefined" is never shown to the user.
    return value === undefined ? placeholder : String(value);
  });
}

/**
 * The text of a key in a language of the given tables: that language's text, else the English
 * text, else the key itself. Placeholders are filled only when values are given.
 */
export function translateWith(
  tables: Readonly<Partial<Record<string, TextsByKey>>>,
  lang: string,
  key: string,
  values?: TranslationValues,
): string {
  const own = hasOwn(tables, lang) ? tables[lang] : undefined;
  const text = lookup(own, key) ?? lookup(tables[DEFAULT_LANGUAGE], key) ?? key;
  return values === undefined ? text : fillPlaceholders(text, values);
}

/** The text of a key in one of the six languages, with the fallbacks of `translateWith`. */
export function translate(
  lang: string,
  key: TranslationKey | ExtraKey | (string & Record<never, never>),
  values?: TranslationValues,
): string {
  return translateWith(LOOKUP_TABLES, lang, key, values);
}

let currentLanguage: Language = DEFAULT_LANGUAGE;

/** The page's language, used by `t`. */
export function getLanguage(): Language {
  return currentLanguage;
}

/**
 * Sets the page's language (normalised) and the document's language attribute with it.
 * The view calls this from the `language` setting before it renders.
 */
export function setLanguage(value: unknown): Language {
  currentLanguage = normalizeLanguage(value);
  if (typeof document !== 'undefined') document.documentElement.lang = currentLanguage;
  return currentLanguage;
}

/** The text of a key in the page's current language. */
export function t(
  key: TranslationKey | ExtraKey | (string & Record<never, never>),
  values?: TranslationValues,
): string {
  return translate(currentLanguage, key, values);
}
