// The settings panel's fixed tables: option cards, colour swatches, slider ranges and presets,
// and the rules of the Appearance tab (differs from the defaults, reset, previews).
import {
  DEFAULT_SETTINGS,
  NUMBER_RANGES,
  effectiveBarHeight,
  isVertical,
  type DockAlign,
  type DockClickMode,
  type DockPosition,
  type NumericSettingKey,
  type Settings,
  type ToolbarPlacement,
  type UiStyle,
  type UltrawideLayout,
} from '../state/settings';

export type SettingsTab = 'appearance' | 'layout' | 'behavior' | 'language' | 'account';
export const SETTINGS_TABS: readonly SettingsTab[] = ['appearance', 'layout', 'behavior', 'language', 'account'];

export interface Option<V extends string> {
  readonly value: V;
  readonly label: string;
  readonly sub: string;
}

const option = <V extends string>(value: V, label: string): Option<V> => ({ value, label, sub: `${label}.sub` });

export const UI_STYLE_OPTIONS: readonly Option<UiStyle>[] = [
  { value: 'default', label: 'settings.uiStyle.default', sub: 'settings.uiStyle.default.sub' },
  { value: 'liquid-glass', label: 'settings.uiStyle.liquidGlass', sub: 'settings.uiStyle.liquidGlass.sub' },
  { value: 'neumorphism', label: 'settings.uiStyle.neumorphism', sub: 'settings.uiStyle.neumorphism.sub' },
];
export const POSITION_OPTIONS: readonly Option<DockPosition>[] = (['top', 'bottom', 'left', 'right'] as const).map((p) => option(p, `pos.${p}`));
export const TOOLBAR_OPTIONS: readonly Option<ToolbarPlacement>[] = (['top', 'side'] as const).map((p) => option(p, `toolbar.${p}`));
export const ALIGN_OPTIONS: readonly Option<DockAlign>[] = (['start', 'center'] as const).map((a) => option(a, `dockAlign.${a}`));
export const ULTRAWIDE_OPTIONS: readonly Option<UltrawideLayout>[] = (['auto', 'on', 'off'] as const).map((u) => option(u, `ultrawide.${u}`));
export const CLICK_MODE_OPTIONS: readonly Option<DockClickMode>[] = (['alone', 'replace'] as const).map((m) => option(m, `clickMode.${m}`));

export interface Swatch {
  readonly colour: string;
  readonly label: string;
}

export const COLOUR_SWATCHES: readonly Swatch[] = [
  { colour: '#0d101a', label: 'color.default' },
  { colour: '#000000', label: 'color.black' },
  { colour: '#0f172a', label: 'color.night' },
  { colour: '#1e1b4b', label: 'color.indigo' },
  { colour: '#0c4a6e', label: 'color.ocean' },
  { colour: '#064e3b', label: 'color.emerald' },
  { colour: '#3b0764', label: 'color.purple' },
  { colour: '#f8fafc', label: 'color.white' },
];

export interface SliderRange {
  readonly key: NumericSettingKey;
  readonly min: number;
  readonly max: number;
  readonly presets: readonly number[];
  readonly unit: '%' | 'px';
}

const slider = (key: NumericSettingKey, presets: number[], unit: SliderRange['unit']): SliderRange => {
  const [min, max] = NUMBER_RANGES[key];
  return { key, min, max, presets, unit };
};

export const SLIDERS: Readonly<Record<NumericSettingKey, SliderRange>> = {
  dockOpacity: slider('dockOpacity', [0, 35, 65, 95, 100], '%'),
  menuOpacity: slider('menuOpacity', [100, 90, 80, 70], '%'),
  itemBorderRadius: slider('itemBorderRadius', [0, 8, 14, 20, 28], 'px'),
  itemGap: slider('itemGap', [4, 8, 12, 16, 24], 'px'),
  dockHeight: slider('dockHeight', [140, 165, 200, 240, 280], 'px'),
  dockWidth: slider('dockWidth', [180, 200, 260, 320, 400], 'px'),
};

/** The size slider of the dock's orientation: the width of a column, the height of a bar. */
export const sizeSliderKey = (position: DockPosition): 'dockWidth' | 'dockHeight' => (isVertical(position) ? 'dockWidth' : 'dockHeight');

/** The filled part of a slider, in percent of its track. */
export function sliderPercent(range: SliderRange, value: number): number {
  return ((value - range.min) / (range.max - range.min)) * 100;
}

/** The nine settings of the Appearance tab that the reset button puts back. */
export type AppearanceKey =
  | 'uiStyle'
  | 'settingsLightMode'
  | 'dockBackgroundColor'
  | 'dockOpacity'
  | 'menuOpacity'
  | 'itemBorderRadius'
  | 'itemGap'
  | 'dockHeight'
  | 'dockWidth';

const APPEARANCE_KEYS: readonly AppearanceKey[] = [
  'uiStyle',
  'settingsLightMode',
  'dockBackgroundColor',
  'dockOpacity',
  'menuOpacity',
  'itemBorderRadius',
  'itemGap',
  'dockHeight',
  'dockWidth',
];

export const APPEARANCE_DEFAULTS: Readonly<Pick<Settings, AppearanceKey>> = Object.freeze(
  Object.fromEntries(APPEARANCE_KEYS.map((key) => [key, DEFAULT_SETTINGS[key]])) as Pick<Settings, AppearanceKey>,
);

export function appearanceDiffers(settings: Settings): boolean {
  return APPEARANCE_KEYS.some((key) => settings[key] !== APPEARANCE_DEFAULTS[key]);
}

// ---- Previews -----------------------------------------------------------------------------------

/** Corner radius of the radius preview's card. */
export const radiusPreview = (radius: number): number => radius * 0.7;

/** Gap between the spacing preview's cards. */
export const gapPreview = (gap: number): number => Math.max(1, Math.round(gap * 0.5));

/** Thickness of the bar in the size preview's miniature screen (width for columns, height for bars). */
export function sizePreview(settings: Settings): number {
  if (isVertical(settings.dockPosition)) return Math.max(6, Math.round((settings.dockWidth / 2560) * 136 * 3));
  return Math.max(5, Math.round((effectiveBarHeight(settings) / 1440) * 76 * 1.6));
}
