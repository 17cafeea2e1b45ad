import { describe, expect, it } from 'vitest';
import {
  DEFAULT_SETTINGS,
  barThickness,
  barSizeOf,
  hiddenAppEntry,
  isHiddenApp,
  normalizeSettings,
  type Settings,
} from './settings';
import { appKey, viewKey } from '../model/keys';
import { barPalette, isLightColor } from './palette';
import { rootClasses, rootStyle } from './root';

const win = (process_name: string, exe_path: string | null = null) => ({ process_name, exe_path, title: 'T', icon_base64: null });

describe('normalizeSettings: the normalisation cases', () => {
  const cases: Array<[string, Record<string, unknown>, Partial<Settings>]> = [
    ['dockHeight 500 is clamped', { dockHeight: 500 }, { dockHeight: 320 }],
    ['dockHeight as text takes the default', { dockHeight: '200' }, { dockHeight: 165 }],
    ['dockHeight 140.6 is rounded', { dockHeight: 140.6 }, { dockHeight: 141 }],
    ['dockHeight NaN/Infinity take the default', { dockHeight: Infinity, dockWidth: NaN }, { dockHeight: 165, dockWidth: 200 }],
    ['menuOpacity below range', { menuOpacity: 10 }, { menuOpacity: 40 }],
    ['#ABC expands', { dockBackgroundColor: '#ABC' }, { dockBackgroundColor: '#aabbcc' }],
    ['#A0B1C2 with blanks', { dockBackgroundColor: '  #A0B1C2 ' }, { dockBackgroundColor: '#a0b1c2' }],
    ['the word red', { dockBackgroundColor: 'red' }, { dockBackgroundColor: '#0d101a' }],
    ['a colour that is not text', { dockBackgroundColor: 0x123456 }, { dockBackgroundColor: '#0d101a' }],
    ['language fr', { language: 'fr' }, { language: 'en' }],
    ['language vi kept', { language: 'vi' }, { language: 'vi' }],
    ['unknown click mode', { dockClickMode: 'double' }, { dockClickMode: 'alone' }],
    ['settingsLightMode as text true', { settingsLightMode: 'true' }, { settingsLightMode: false }],
    ['trayMode as text false', { trayMode: 'false' }, { trayMode: true }],
    ['trayMode false kept', { trayMode: false }, { trayMode: false }],
    ['position outside the four', { dockPosition: 'middle' }, { dockPosition: 'top' }],
    ['enumerations', { toolbarPlacement: 'side', dockAlign: 'center', uiStyle: 'neumorphism', ultrawideLayout: 'on' },
      { toolbarPlacement: 'side', dockAlign: 'center', uiStyle: 'neumorphism', ultrawideLayout: 'on' }],
    ['enumerations out of range', { toolbarPlacement: 'left', dockAlign: 'end', uiStyle: 'x', ultrawideLayout: true },
      { toolbarPlacement: 'top', dockAlign: 'start', uiStyle: 'default', ultrawideLayout: 'auto' }],
    ['missing lockViewShortcut is null (first-run default tried)', {}, { lockViewShortcut: null, openLauncherShortcut: null }],
    ['stored empty lockViewShortcut stays empty', { lockViewShortcut: '' }, { lockViewShortcut: '' }],
    ['non-text shortcuts', { toggleDockShortcut: 5, openLauncherShortcut: false }, { toggleDockShortcut: '', openLauncherShortcut: null }],
    ['hidden apps without text key or name are dropped',
      { ignoredApps: [{ key: 'a.exe', name: 'a', icon: 7 }, { key: 1, name: 'b' }, { key: 'c', name: null }, 'x'] },
      { ignoredApps: [{ key: 'a.exe', name: 'a', icon: null }] }],
    ['unknown keys are not kept', { extra: 1 }, {}],
  ];
  it.each(cases)('%s', (_name, stored, expected) => {
    expect(normalizeSettings(stored)).toEqual({ ...DEFAULT_SETTINGS, ...expected });
  });

  it.each([null, undefined, 'text', 42, []])('a stored %j reads as the defaults', (stored) => {
    expect(normalizeSettings(stored)).toEqual(DEFAULT_SETTINGS);
  });
});

describe('derived sizes', () => {
  it('a side toolbar takes the 28 px status line off top and bottom docks only', () => {
    const size = barSizeOf({ ...DEFAULT_SETTINGS, toolbarPlacement: 'side', dockHeight: 165 });
    expect([barThickness('top', size), barThickness('bottom', size), barThickness('left', size), barThickness('right', size)])
      .toEqual([137, 137, 200, 200]);
  });
});

describe('app key and view key', () => {
  it.each([
    [{ exe_path: 'C:\\Apps\\Code.EXE', process_name: 'Code.exe' }, 'c:\\apps\\code.exe'],
    [{ exe_path: '', process_name: 'Notepad.EXE' }, 'notepad.exe'],
    [{ exe_path: null, process_name: '' }, ''],
  ])('appKey(%j) = %j', (w, key) => expect(appKey(w)).toBe(key));

  it.each([
    [[920, 133, -1001], '133,920'],
    [[0, -5], ''],
    [[3, 20, 100], '3,20,100'],
  ])('viewKey(%j) = %j', (hwnds, key) => expect(viewKey(hwnds)).toBe(key));
});

describe('hidden-app rule', () => {
  const settings = { ignoredApps: [{ key: 'c:\\x\\slack.exe', name: 'slack', icon: null }] };
  it.each([
    ['a screenshot tool, any case, whatever the settings', win('SnippingTool.exe'), { ignoredApps: [] }, true],
    ['FastStone by its spaced name', win('FastStone Capture.exe'), { ignoredApps: [] }, true],
    ['an ignored app key', win('Slack.exe', 'C:\\X\\Slack.exe'), settings, true],
    ['same process name but another path', win('Slack.exe', 'D:\\slack.exe'), settings, false],
    ['an ordinary window', win('notepad.exe'), settings, false],
    ['a group card is never hidden', { ...win('SnippingTool.exe'), is_group: true }, settings, false],
  ])('%s', (_name, w, s, hidden) => expect(isHiddenApp(w, s)).toBe(hidden));

  it('builds the entry name without ".exe", else from the title', () => {
    expect(hiddenAppEntry(win('Slack.EXE', 'C:\\S.exe'))).toEqual({ key: 'c:\\s.exe', name: 'Slack', icon: null });
    expect(hiddenAppEntry({ ...win(''), title: 'Some Window' }).name).toBe('Some Window');
  });
});

describe('light colour: luminance above 0.6', () => {
  it.each([
    ['#0d101a', false],
    ['#ffffff', true],
    ['#9a9a9a', true], // 154 / 255 = 0.604
    ['#989898', false], // 152 / 255 = 0.596
    ['#ffff00', true], // 0.886
    ['#0000ff', false], // 0.114
  ])('%s light: %s', (color, light) => expect(isLightColor(color)).toBe(light));
});

describe('bar palette', () => {
  it('default colour #0d101a at 95 % (menu 100 %)', () => {
    const p = barPalette(DEFAULT_SETTINGS);
    expect([p.light, p.lightSurface]).toEqual([false, false]);
    expect(p.vars).toEqual({
      '--dock-bg': 'linear-gradient(180deg, rgba(13, 16, 26, 0.95), rgba(11, 14, 23, 0.93))',
      '--dock-backdrop-filter': 'none',
      '--dock-chip-bg': 'rgba(7, 9, 14, 0.197)',
      '--dock-chip-border': 'rgba(255, 255, 255, 0.080)',
      '--dock-chip-shadow': '0 2px 8px rgba(0, 0, 0, 0.069)',
      '--dock-header-bg': 'rgba(0, 0, 0, 0.266)',
      '--dock-header-border': 'rgba(255, 255, 255, 0.057)',
      '--dock-border-color': 'rgba(255, 255, 255, 0.114)',
      '--dock-modal-bg': 'linear-gradient(180deg, rgba(13, 16, 26, 0.960), rgba(11, 14, 23, 0.940))',
      '--dock-modal-solid-bg': 'linear-gradient(180deg, rgb(13, 16, 26), rgb(11, 14, 23))',
      '--dock-modal-border': 'rgba(255, 255, 255, 0.160)',
      '--dock-menu-bg': 'linear-gradient(180deg, rgba(13, 16, 26, 1.000), rgba(11, 14, 23, 1.000))',
      '--ctx-menu-bg': 'rgba(0, 0, 0, 1.000)',
      '--ctx-menu-bg-light': 'rgba(255, 255, 255, 1.000)',
      '--dock-menu-bg-light': 'linear-gradient(180deg, rgba(248, 250, 252, 1.000), rgba(241, 245, 249, 1.000))',
      '--dock-menu-border': 'rgba(255, 255, 255, 0.160)',
      '--dock-shadow-alpha': '0.475',
    });
  });

  it('white at 40 %: light colour on a dark surface', () => {
    const p = barPalette({ dockBackgroundColor: '#ffffff', dockOpacity: 40, menuOpacity: 80 });
    expect([p.light, p.lightSurface]).toEqual([true, false]);
    expect(p.vars).toMatchObject({
      '--dock-bg': 'linear-gradient(180deg, rgba(255, 255, 255, 0.4), rgba(242, 242, 242, 0.38))',
      '--dock-chip-bg': 'rgba(16, 20, 32, 0.604)',
      '--dock-chip-border': 'rgba(255, 255, 255, 0.120)',
      '--dock-chip-shadow': '0 2px 8px rgba(0, 0, 0, 0.211)',
      '--dock-header-bg': 'rgba(0, 0, 0, 0.112)',
      '--dock-modal-border': 'rgba(15, 23, 42, 0.200)',
      '--dock-menu-bg': 'linear-gradient(180deg, rgba(16, 20, 32, 0.800), rgba(13, 16, 26, 0.780))',
      '--dock-menu-border': 'rgba(255, 255, 255, 0.128)',
      '--dock-shadow-alpha': '0.200',
    });
  });

  it('white at 100 %: light surface', () => {
    const p = barPalette({ dockBackgroundColor: '#ffffff', dockOpacity: 100, menuOpacity: 100 });
    expect([p.light, p.lightSurface]).toEqual([true, true]);
    expect(p.vars).toMatchObject({
      '--dock-bg': 'linear-gradient(180deg, rgba(255, 255, 255, 1), rgba(242, 242, 242, 1))',
      '--dock-chip-bg': 'rgba(255, 255, 255, 0.160)',
      '--dock-chip-border': 'rgba(15, 23, 42, 0.099)',
      '--dock-chip-shadow': '0 1px 4px rgba(15, 23, 42, 0.022)',
      '--dock-header-bg': 'rgba(15, 23, 42, 0.060)',
      '--dock-header-border': 'rgba(15, 23, 42, 0.080)',
      '--dock-border-color': 'rgba(15, 23, 42, 0.140)',
      '--dock-menu-bg': 'linear-gradient(180deg, rgba(255, 255, 255, 1.000), rgba(242, 242, 242, 1.000))',
      '--dock-menu-border': 'rgba(15, 23, 42, 0.200)',
      '--dock-shadow-alpha': '0.160',
    });
  });

  it('at 0 % the bottom alpha is not lowered below zero', () => {
    expect(barPalette({ ...DEFAULT_SETTINGS, dockOpacity: 0 }).vars['--dock-bg']).toBe(
      'linear-gradient(180deg, rgba(13, 16, 26, 0), rgba(11, 14, 23, 0))',
    );
  });
});

describe('root element', () => {
  it('carries the style, light-surface and toolbar classes and the size properties', () => {
    const settings: Settings = { ...DEFAULT_SETTINGS, dockBackgroundColor: '#ffffff', dockOpacity: 100, toolbarPlacement: 'side', uiStyle: 'liquid-glass' };
    expect(rootClasses(settings)).toEqual(['nimbraos-topbar-root', 'ui-style-liquid-glass', 'light-surface', 'toolbar-side']);
    expect(rootStyle(settings)).toMatchObject({ '--dock-item-radius': '0px', '--dock-item-gap': '12px', '--dock-height': '137px', '--dock-width': '200px' });
    expect(rootClasses(DEFAULT_SETTINGS)).toEqual(['nimbraos-topbar-root', 'ui-style-default']);
  });
});
