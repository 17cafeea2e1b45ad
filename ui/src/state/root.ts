// Classes and style properties of the page's root element.
import { barPalette, type BarPalette } from './palette';
import { effectiveBarHeight, type Settings } from './settings';

export function rootClasses(settings: Settings, palette: BarPalette = barPalette(settings)): string[] {
  const classes = ['nimbraos-topbar-root', `ui-style-${settings.uiStyle}`];
  if (palette.lightSurface) classes.push('light-surface');
  if (settings.toolbarPlacement === 'side') classes.push('toolbar-side');
  return classes;
}

export function rootStyle(settings: Settings, palette: BarPalette = barPalette(settings)): Record<string, string> {
  return {
    ...palette.vars,
    '--dock-item-radius': `${settings.itemBorderRadius}px`,
    '--dock-item-gap': `${settings.itemGap}px`,
    '--dock-height': `${effectiveBarHeight(settings)}px`,
    '--dock-width': `${settings.dockWidth}px`,
  };
}

/** Writes the classes and properties onto an element (the page's root). */
export function applyRootElement(element: HTMLElement, settings: Settings): void {
  const palette = barPalette(settings);
  element.className = rootClasses(settings, palette).join(' ');
  for (const [name, value] of Object.entries(rootStyle(settings, palette))) element.style.setProperty(name, value);
}
