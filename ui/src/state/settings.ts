// The settings record of the view: keys, defaults, normalisation, and the pure
// helpers derived from it (app key, view key, hidden-app rule, bar sizes).
import { normalizeLanguage, type Language } from '../i18n';
import { appKey } from '../model/keys';
import type { WindowInfo } from '../native/types';

export type DockPosition = 'top' | 'bottom' | 'left' | 'right';
export type ToolbarPlacement = 'top' | 'side';
export type DockAlign = 'start' | 'center';
export type DockClickMode = 'alone' | 'replace';
export type UiStyle = 'default' | 'liquid-glass' | 'neumorphism';
export type UltrawideLayout = 'auto' | 'on' | 'off';
export type LanguageCode = Language;

/** One application hidden from the dock. */
export interface HiddenApp {
  key: string;
  name: string;
  icon: string | null;
}

export interface Settings {
  dockPosition: DockPosition;
  dockHeight: number;
  dockWidth: number;
  toolbarPlacement: ToolbarPlacement;
  dockAlign: DockAlign;
  dockClickMode: DockClickMode;
  itemBorderRadius: number;
  itemGap: number;
  dockOpacity: number;
  menuOpacity: number;
  dockBackgroundColor: string;
  uiStyle: UiStyle;
  settingsLightMode: boolean;
  language: LanguageCode;
  autoRetileOnMove: boolean;
  autoLockOnChange: boolean;
  showDragHint: boolean;
  trayMode: boolean;
  ultrawideLayout: UltrawideLayout;
  toggleDockShortcut: string;
  /** null: never configured (the first-run default is tried); empty text: none. */
  openLauncherShortcut: string | null;
  lockViewShortcut: string | null;
  ignoredApps: HiddenApp[];
}

export const SETTINGS_STORAGE_KEY = 'nimbraos_dock_settings_v1';
export const DEFAULT_DOCK_COLOR = '#0d101a';

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  dockPosition: 'top',
  dockHeight: 165,
  dockWidth: 200,
  toolbarPlacement: 'top',
  dockAlign: 'start',
  dockClickMode: 'alone',
  itemBorderRadius: 0,
  itemGap: 12,
  dockOpacity: 95,
  menuOpacity: 100,
  dockBackgroundColor: DEFAULT_DOCK_COLOR,
  uiStyle: 'default',
  settingsLightMode: false,
  language: 'en',
  autoRetileOnMove: true,
  autoLockOnChange: true,
  showDragHint: true,
  trayMode: true,
  ultrawideLayout: 'auto',
  toggleDockShortcut: '',
  openLauncherShortcut: null,
  lockViewShortcut: null,
  ignoredApps: Object.freeze([]) as unknown as HiddenApp[],
}) as Settings;

export type NumericSettingKey =
  | 'dockHeight'
  | 'dockWidth'
  | 'itemBorderRadius'
  | 'itemGap'
  | 'dockOpacity'
  | 'menuOpacity';

export const NUMBER_RANGES: Readonly<Record<NumericSettingKey, readonly [number, number]>> = {
  dockHeight: [130, 320],
  dockWidth: [160, 420],
  itemBorderRadius: [0, 28],
  itemGap: [0, 32],
  dockOpacity: [0, 100],
  menuOpacity: [40, 100],
};

const NUMERIC_KEYS = Object.keys(NUMBER_RANGES) as NumericSettingKey[];

/** Number rule: not a finite number → the key's default; else rounded and clamped into range. */
export function normalizeNumber(key: NumericSettingKey, value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return DEFAULT_SETTINGS[key];
  const [min, max] = NUMBER_RANGES[key];
  return Math.min(max, Math.max(min, Math.round(value)));
}

/** Colour rule: "#rrggbb" kept, "#rgb" expanded, both lower-cased; anything else the default colour. */
export function normalizeColor(value: unknown): string {
  if (typeof value !== 'string') return DEFAULT_DOCK_COLOR;
  const text = value.trim();
  if (/^#[0-9a-f]{6}$/i.test(text)) return text.toLowerCase();
  if (/^#[0-9a-f]{3}$/i.test(text)) {
    const [r, g, b] = text.slice(1).toLowerCase();
    return `#${r}${r}${g}${g}${b}${b}`;
  }
  return DEFAULT_DOCK_COLOR;
}

export function normalizeDockPosition(value: unknown): DockPosition {
  return value === 'bottom' || value === 'left' || value === 'right' ? value : 'top';
}

function normalizeHiddenApps(value: unknown): HiddenApp[] {
  if (!Array.isArray(value)) return [];
  const apps: HiddenApp[] = [];
  for (const entry of value as unknown[]) {
    if (typeof entry !== 'object' || entry === null) continue;
    const { key, name, icon } = entry as Record<string, unknown>;
    if (typeof key !== 'string' || typeof name !== 'string') continue;
    apps.push({ key, name, icon: typeof icon === 'string' ? icon : null });
  }
  return apps;
}

/** Normalises every key of a stored record; absent keys take their normalised default. */
export function normalizeSettings(raw: unknown): Settings {
  const r = (typeof raw === 'object' && raw !== null && !Array.isArray(raw) ? raw : {}) as Record<string, unknown>;
  return {
    dockPosition: normalizeDockPosition(r.dockPosition),
    dockHeight: normalizeNumber('dockHeight', r.dockHeight),
    dockWidth: normalizeNumber('dockWidth', r.dockWidth),
    toolbarPlacement: r.toolbarPlacement === 'side' ? 'side' : 'top',
    dockAlign: r.dockAlign === 'center' ? 'center' : 'start',
    dockClickMode: r.dockClickMode === 'replace' ? 'replace' : 'alone',
    itemBorderRadius: normalizeNumber('itemBorderRadius', r.itemBorderRadius),
    itemGap: normalizeNumber('itemGap', r.itemGap),
    dockOpacity: normalizeNumber('dockOpacity', r.dockOpacity),
    menuOpacity: normalizeNumber('menuOpacity', r.menuOpacity),
    dockBackgroundColor: normalizeColor(r.dockBackgroundColor),
    uiStyle: r.uiStyle === 'liquid-glass' || r.uiStyle === 'neumorphism' ? r.uiStyle : 'default',
    settingsLightMode: r.settingsLightMode === true,
    language: normalizeLanguage(r.language),
    autoRetileOnMove: r.autoRetileOnMove !== false,
    autoLockOnChange: r.autoLockOnChange !== false,
    showDragHint: r.showDragHint !== false,
    trayMode: r.trayMode !== false,
    ultrawideLayout: r.ultrawideLayout === 'on' || r.ultrawideLayout === 'off' ? r.ultrawideLayout : 'auto',
    toggleDockShortcut: typeof r.toggleDockShortcut === 'string' ? r.toggleDockShortcut : '',
    openLauncherShortcut: typeof r.openLauncherShortcut === 'string' ? r.openLauncherShortcut : null,
    lockViewShortcut: typeof r.lockViewShortcut === 'string' ? r.lockViewShortcut : null,
    ignoredApps: normalizeHiddenApps(r.ignoredApps),
  };
}

/**
 * Lays a partial over the current record for an update: the number and colour rules run on
 * the numeric and colour keys the partial contains; other keys are taken as given.
 */
export function mergeSettings(current: Settings, partial: Partial<Settings>): Settings {
  const next: Settings = { ...current, ...partial };
  for (const key of NUMERIC_KEYS) {
    if (key in partial) next[key] = normalizeNumber(key, partial[key]);
  }
  if ('dockBackgroundColor' in partial) next.dockBackgroundColor = normalizeColor(partial.dockBackgroundColor);
  return next;
}

// ---- Derived sizes ----------------------------------------------------------------------

/** Height of the status line that holds clock and controls when the toolbar sits on top. */
export const STATUS_LINE_HEIGHT = 28;

export interface BarSize {
  height: number;
  width: number;
}

export function effectiveBarHeight(settings: Pick<Settings, 'dockHeight' | 'toolbarPlacement'>): number {
  return settings.toolbarPlacement === 'side' ? settings.dockHeight - STATUS_LINE_HEIGHT : settings.dockHeight;
}

export function barSizeOf(settings: Settings): BarSize {
  return { height: effectiveBarHeight(settings), width: settings.dockWidth };
}

export function isVertical(position: DockPosition): boolean {
  return position === 'left' || position === 'right';
}

/** The value sent as barHeight, topBarHeight and barSize. */
export function barThickness(position: DockPosition, size: BarSize): number {
  return isVertical(position) ? size.width : size.height;
}

// The process-wide current bar size: refreshed before every render and inside every
// settings update so timers and command arguments computed between renders see it.
let currentBarSize: BarSize = barSizeOf(DEFAULT_SETTINGS);

export function refreshCurrentBarSize(settings: Settings): BarSize {
  currentBarSize = barSizeOf(settings);
  return currentBarSize;
}

export function getCurrentBarSize(): BarSize {
  return currentBarSize;
}

/** Bar thickness of a position from the current bar size. */
export function currentBarThickness(position: DockPosition): number {
  return barThickness(position, currentBarSize);
}

// ---- Hidden apps --------------------------------------------------------------------------

export const SCREENSHOT_TOOLS: ReadonlySet<string> = new Set([
  'snippingtool.exe',
  'screensketch.exe',
  'sharex.exe',
  'greenshot.exe',
  'lightshot.exe',
  'snagit32.exe',
  'snagiteditor.exe',
  'snagitcapture.exe',
  'picpick.exe',
  'flameshot.exe',
  'faststone capture.exe',
  'fscapture.exe',
]);

type HiddenTestWindow = Pick<WindowInfo, 'exe_path' | 'process_name'> & { is_group?: boolean };

export function isHiddenApp(win: HiddenTestWindow, settings: Pick<Settings, 'ignoredApps'>): boolean {
  if (win.is_group) return false;
  if (SCREENSHOT_TOOLS.has((win.process_name ?? '').toLowerCase())) return true;
  const key = appKey(win);
  return settings.ignoredApps.some((entry) => entry.key === key);
}

/** The hidden-app entry for a window: name without ".exe" (any case), or the title. */
export function hiddenAppEntry(win: Pick<WindowInfo, 'exe_path' | 'process_name' | 'title' | 'icon_base64'>): HiddenApp {
  const name = win.process_name ? win.process_name.replace(/\.exe$/i, '') : win.title;
  return { key: appKey(win), name, icon: win.icon_base64 ?? null };
}

