// The bar palette: style properties derived from the bar colour and the two opacities.
import type { Settings } from './settings';

export interface BarPalette {
  light: boolean;
  lightSurface: boolean;
  /** CSS custom properties, name → value. */
  vars: Record<string, string>;
}

type Rgb = readonly [number, number, number];

function parseHex(color: string): Rgb {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color);
  if (!match) return [13, 16, 26];
  return [parseInt(match[1] ?? '0', 16), parseInt(match[2] ?? '0', 16), parseInt(match[3] ?? '0', 16)];
}

function round3(value: number): number {
  return Math.round(value * 1000) / 1000;
}

/** Light when the weighted luminance (0.299 R + 0.587 G + 0.114 B) / 255 is above 0.6. */
export function isLightColor(color: string): boolean {
  const [r, g, b] = parseHex(color);
  return (0.299 * r + 0.587 * g + 0.114 * b) / 255 > 0.6;
}

/** An alpha written with three decimals. */
const a3 = (alpha: number): string => alpha.toFixed(3);

const rgba = (rgb: Rgb, alpha: string | number): string => `rgba(${rgb[0]}, ${rgb[1]}, ${rgb[2]}, ${alpha})`;
const rgb = (c: Rgb): string => `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
const gradient = (from: string, to: string): string => `linear-gradient(180deg, ${from}, ${to})`;

const SLATE: Rgb = [15, 23, 42];
const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];

export function barPalette(
  settings: Pick<Settings, 'dockBackgroundColor' | 'dockOpacity' | 'menuOpacity'>,
): BarPalette {
  const base = parseHex(settings.dockBackgroundColor);
  const opacity = settings.dockOpacity;
  const s = round3(opacity / 100);
  const c = opacity === 0 || opacity === 100 ? s : round3(Math.max(0, s - 0.02));
  const light = isLightColor(settings.dockBackgroundColor);
  const lightSurface = light && opacity >= 45;
  const factor = light ? 0.95 : 0.88;
  const dark: Rgb = [Math.round(base[0] * factor), Math.round(base[1] * factor), Math.round(base[2] * factor)];
  const h = settings.menuOpacity / 100;
  const h2 = h >= 1 ? 1 : Math.max(0, h - 0.02);
  const v = Math.min(0.9, Math.max(0.16, 0.9 - 0.74 * s));
  const lightOnDark = light && !lightSurface;

  const chipBg = lightSurface
    ? rgba(WHITE, a3(v))
    : lightOnDark
      ? rgba([16, 20, 32], a3(v))
      : rgba([Math.round(0.55 * base[0]), Math.round(0.55 * base[1]), Math.round(0.55 * base[2])], a3(v));

  const vars: Record<string, string> = {
    '--dock-bg': gradient(rgba(base, s), rgba(dark, c)),
    '--dock-backdrop-filter': 'none',
    '--dock-chip-bg': chipBg,
    '--dock-chip-border': lightSurface ? rgba(SLATE, a3(0.08 + 0.12 * v)) : rgba(WHITE, a3(0.06 + 0.1 * v)),
    '--dock-chip-shadow': lightSurface ? `0 1px 4px ${rgba(SLATE, a3(0.14 * v))}` : `0 2px 8px ${rgba(BLACK, a3(0.35 * v))}`,
    '--dock-header-bg': lightSurface ? rgba(SLATE, a3(0.06 * s)) : rgba(BLACK, a3(0.28 * s)),
    '--dock-header-border': lightSurface ? rgba(SLATE, a3(0.08 * s)) : rgba(WHITE, a3(0.06 * s)),
    '--dock-border-color': lightSurface ? rgba(SLATE, a3(0.14 * s)) : rgba(WHITE, a3(0.12 * s)),
    '--dock-modal-bg': gradient(rgba(base, a3(0.96)), rgba(dark, a3(0.94))),
    '--dock-modal-solid-bg': gradient(rgb(base), rgb(dark)),
    '--dock-modal-border': light ? rgba(SLATE, a3(0.2)) : rgba(WHITE, a3(0.16)),
    '--dock-menu-bg': lightOnDark
      ? gradient(rgba([16, 20, 32], a3(h)), rgba([13, 16, 26], a3(h2)))
      : gradient(rgba(base, a3(h)), rgba(dark, a3(h2))),
    '--ctx-menu-bg': rgba(BLACK, a3(h)),
    '--ctx-menu-bg-light': rgba(WHITE, a3(h)),
    '--dock-menu-bg-light': gradient(rgba([248, 250, 252], a3(h)), rgba([241, 245, 249], a3(h2))),
    '--dock-menu-border': lightSurface ? rgba(SLATE, a3(0.2 * h)) : rgba(WHITE, a3(0.16 * h)),
    '--dock-shadow-alpha': a3(lightSurface ? 0.16 * s : 0.5 * s),
  };
  return { light, lightSurface, vars };
}
