import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLanguage } from '../i18n';
import type { MonitorInfo } from '../native/types';
import { DEFAULT_SETTINGS, type NumericSettingKey, type Settings } from '../state/settings';
import { APPEARANCE_DEFAULTS, SLIDERS, appearanceDiffers, gapPreview, radiusPreview, sizePreview, sliderPercent } from './options';
import { ratioName, screenReport, screenRows, ultrawideOn } from './screenInfo';
import { panelHarness, settle, type PanelHarness } from './testing';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setLanguage('en');
});

const three = [{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }];

async function opened(stored: Partial<Settings> = {}, shown: number | null = null): Promise<PanelHarness> {
  const saved = { entries: three.map((w) => ({ app: { hwnd: w.hwnd, key: '' } })), shownIndex: shown };
  const h = panelHarness(three, stored);
  await h.sync.firstFetch(saved as never);
  if (shown === null) await h.sync.minimiseShown();
  await vi.runAllTimersAsync();
  if (shown === null) expect(h.store.get().tiledWindows).toEqual([]);
  return h;
}

function openPanel(h: PanelHarness, tab?: Parameters<PanelHarness['panel']['open']>[0]) {
  h.panel.open(tab);
  h.runFrames(2);
  expect(h.bar.get().panel).toBe('settings');
}

const expanded = (h: PanelHarness) => h.sent('set_dock_expanded').map((a) => a.expanded);
const tilings = (h: PanelHarness) => h.sent('activate_and_tile_below').length + h.sent('tile_windows_layout').length;

describe('the sliders: range and normalisation through the settings store', () => {
  const cases: Array<[NumericSettingKey, number, number, number]> = [
    // key, a value below the range, a value above it, the default
    ['dockOpacity', 0, 100, 95],
    ['menuOpacity', 40, 100, 100],
    ['itemBorderRadius', 0, 28, 0],
    ['itemGap', 0, 32, 12],
    ['dockHeight', 130, 320, 165],
    ['dockWidth', 160, 420, 200],
  ];
  it.each(cases)('%s: %i..%i, default %i; out of range clamped, fractions rounded, non-numbers the default', async (key, min, max, fallback) => {
    const range = SLIDERS[key];
    expect([range.min, range.max, DEFAULT_SETTINGS[key]]).toEqual([min, max, fallback]);
    expect(range.presets.every((p) => p >= min && p <= max)).toBe(true);
    const h = panelHarness();
    const after = (value: unknown) => h.settings.update({ [key]: value } as Partial<Settings>)[key];
    expect([after(min - 50), after(max + 50), after(min + 0.6), after(Number.NaN), after('12' as unknown as number)]).toEqual([min, max, min + 1, fallback, fallback]);
    expect(sliderPercent(range, min)).toBe(0);
    expect(sliderPercent(range, max)).toBe(100);
  });

  it('the preset lists name the default once', () => {
    for (const range of Object.values(SLIDERS)) expect(range.presets.filter((p) => p === DEFAULT_SETTINGS[range.key])).toHaveLength(1);
  });
});

describe('appearance differs from the defaults', () => {
  it.each<[string, Partial<Settings>, boolean]>([
    ['the defaults', {}, false],
    ['only the dock position', { dockPosition: 'left' }, false],
    ['only the toolbar placement', { toolbarPlacement: 'side' }, false],
    ['click mode, language, switches', { dockClickMode: 'replace', language: 'ja', trayMode: false }, false],
    ['the style', { uiStyle: 'neumorphism' }, true],
    ['light mode of the settings', { settingsLightMode: true }, true],
    ['the colour', { dockBackgroundColor: '#000000' }, true],
    ['the bar opacity', { dockOpacity: 94 }, true],
    ['the menu opacity', { menuOpacity: 90 }, true],
    ['the corner radius', { itemBorderRadius: 8 }, true],
    ['the spacing', { itemGap: 4 }, true],
    ['the height', { dockHeight: 200 }, true],
    ['the width', { dockWidth: 260 }, true],
  ])('%s → %s', (_name, partial, differs) => {
    expect(appearanceDiffers({ ...DEFAULT_SETTINGS, ...partial })).toBe(differs);
  });

  it('reset puts back exactly the nine settings in one update', async () => {
    const h = await opened({ dockPosition: 'bottom', uiStyle: 'liquid-glass', dockHeight: 240, dockOpacity: 20, language: 'es', toolbarPlacement: 'side' });
    const updates = vi.fn();
    h.settings.subscribe(updates);
    h.panel.resetAppearance();
    expect(updates).toHaveBeenCalledTimes(1);
    expect(h.settings.get()).toEqual({ ...DEFAULT_SETTINGS, ...APPEARANCE_DEFAULTS, dockPosition: 'bottom', language: 'es', toolbarPlacement: 'side' });
    expect(h.sent('set_dock_sizes').at(-1)).toEqual({ height: 137, width: 200 });
  });
});

describe('previews', () => {
  it.each<[Partial<Settings>, number]>([
    [{ dockPosition: 'top' }, 14],
    [{ dockPosition: 'bottom', dockHeight: 130 }, 11],
    [{ dockPosition: 'top', dockHeight: 130, toolbarPlacement: 'side' }, 9],
    [{ dockPosition: 'left' }, 32],
    [{ dockPosition: 'right', dockWidth: 160 }, 26],
  ])('the size preview of %j is %i px thick', (partial, thickness) => {
    expect(sizePreview({ ...DEFAULT_SETTINGS, ...partial })).toBe(thickness);
  });

  it('radius and spacing previews', () => {
    expect([radiusPreview(20), gapPreview(0), gapPreview(3), gapPreview(24)]).toEqual([14, 1, 2, 12]);
  });
});

describe('opening and closing the panel', () => {
  it('the gear opens the Appearance tab and forgets an earlier move; the account control opens the Account tab', async () => {
    const h = await opened({}, 0);
    h.settings.update({ dockPosition: 'left' });
    h.panel.open('behavior');
    h.runFrames(2);
    h.panel.close();
    h.runFrames(1);
    h.bar.togglePanel('settings');
    h.runFrames(2);
    expect(h.panel.get().tab).toBe('appearance');
    h.panel.close();
    h.runFrames(1);
    await vi.runAllTimersAsync();
    // The move happened before the panel was opened: no re-tile.
    expect(tilings(h)).toBe(0);
    h.panel.open('account');
    h.runFrames(2);
    expect(h.panel.get().tab).toBe('account');
  });

  it('the slider sends set_dock_sizes on every step; closing re-tiles the shown view once', async () => {
    const h = await opened({}, 0);
    const tiled = tilings(h);
    openPanel(h);
    for (const height of [166, 167, 168]) h.settings.update({ dockHeight: height });
    expect(h.sent('set_dock_sizes').slice(-3)).toEqual([166, 167, 168].map((height) => ({ height, width: 200 })));
    h.panel.close();
    expect(h.bar.get().panel).toBeNull();
    expect(expanded(h).at(-1)).toBe(true);
    h.runFrames(1);
    expect(expanded(h).at(-1)).toBe(false);
    await vi.runAllTimersAsync();
    expect(tilings(h) - tiled).toBe(1);
    expect(h.sent('activate_and_tile_below').at(-1)).toMatchObject({ targetHwnd: 1, topBarHeight: 168, position: 'top' });
  });

  it.each<[string, Partial<Settings>, Partial<Settings>, number | null, number]>([
    ['a move with auto re-tile', {}, { dockPosition: 'bottom' }, 0, 1],
    ['a move without auto re-tile', { autoRetileOnMove: false }, { dockPosition: 'bottom' }, 0, 0],
    ['a size change without auto re-tile', { autoRetileOnMove: false }, { dockWidth: 300, dockPosition: 'left' }, 0, 1],
    ['a colour change', {}, { dockBackgroundColor: '#000000' }, 0, 0],
    ['a move with no view shown', {}, { dockPosition: 'bottom' }, null, 0],
  ])('%s re-tiles %#', async (_name, stored, change, shown, retiles) => {
    const h = await opened(stored, shown);
    const before = tilings(h);
    openPanel(h, 'layout');
    h.settings.update(change);
    h.panel.close();
    h.runFrames(1);
    await vi.runAllTimersAsync();
    expect(tilings(h) - before).toBe(retiles);
  });

  it('a newer enlarge within the frame keeps the window large and skips the re-tile', async () => {
    const h = await opened({}, 0);
    openPanel(h);
    h.settings.update({ dockHeight: 200 });
    h.panel.close();
    h.bar.openPanel('launcher');
    h.runFrames(3);
    await vi.runAllTimersAsync();
    expect(expanded(h).slice(-2)).toEqual([true, true]);
    expect(h.bar.get().panel).toBe('launcher');
  });
});

describe('the autostart switch', () => {
  it('shows the new value at once, then the answer; a failed change reads the real state again', async () => {
    const h = await opened();
    expect(h.panel.get().autostart).toBe(false);
    const change = h.panel.setAutostart(true);
    expect(h.panel.get().autostart).toBe(true);
    await change;
    expect(h.desktop.shell.autostart).toBe(true);

    h.desktop.shell.autostartError = 'access denied';
    await h.panel.setAutostart(false);
    expect(h.panel.get().autostart).toBe(true);
    expect(h.sent('get_autostart')).toHaveLength(1);
  });

  it('off when both the change and the read-back fail; only the latest flip is shown', async () => {
    const h = await opened();
    h.desktop.install({ set_autostart: () => Promise.reject(new Error('x')), get_autostart: () => Promise.reject(new Error('y')) });
    await h.panel.setAutostart(true);
    expect(h.panel.get().autostart).toBe(false);

    let answer: ((value: boolean) => void) | null = null;
    h.desktop.install({ set_autostart: (args) => (args.enabled ? new Promise((resolve) => (answer = resolve)) : false) });
    const slow = h.panel.setAutostart(true);
    await h.panel.setAutostart(false);
    (answer as ((value: boolean) => void) | null)?.(true);
    await slow;
    expect(h.panel.get().autostart).toBe(false);
  });
});

describe('hidden applications', () => {
  it('restoring brings the running windows back as cards without a restart, even while busy', async () => {
    const h = panelHarness([{ hwnd: 1 }, { hwnd: 2, process_name: 'Slack.exe', exe_path: 'C:\\Apps\\Slack.exe' }]);
    h.settings.update({ ignoredApps: [{ key: 'c:\\apps\\slack.exe', name: 'Slack', icon: null }] });
    await h.sync.firstFetch(null);
    const inModel = () => [...h.store.get().tiledWindows, ...h.store.get().dockWindows].map((w) => w.hwnd).sort();
    expect(inModel()).toEqual([1]);
    h.sync.begin();
    expect(h.sync.busy).toBe(true);
    h.panel.restoreHiddenApp('c:\\apps\\slack.exe');
    await settle();
    expect(h.settings.get().ignoredApps).toEqual([]);
    expect(inModel()).toEqual([1, 2]);
  });
});

// ---- The Layout tab's screen information -------------------------------------------------------

const monitor = (name: string | null, x: number, y: number, width: number, height: number, scale = 1): MonitorInfo => ({
  name,
  position: { x, y },
  size: { width, height },
  scale_factor: scale,
});

describe('screen information', () => {
  const left = monitor('DELL U2720Q', -2560, 0, 2560, 1440, 1.5);
  const primary = monitor('LG 34WK95U', 0, 0, 5120, 2160, 1.25);

  it('the dock is on the screen holding its centre; the primary screen is at the origin', () => {
    expect(screenReport({ monitors: [left, primary], dockCentre: { x: -1000, y: 80 }, workArea: null })).toMatchObject({ current: left, isPrimary: false, count: 2 });
    expect(screenReport({ monitors: [left, primary], dockCentre: { x: 40, y: 80 }, workArea: null })).toMatchObject({ current: primary, isPrimary: true });
    expect(screenReport({ monitors: [left, primary], dockCentre: null, workArea: null })?.current).toBe(left);
    expect(screenReport({ monitors: [], dockCentre: null, workArea: null })).toBeNull();
  });

  it('lists name, resolution, scale, ratio with its name, window area and count', () => {
    const rows = screenRows({ current: primary, isPrimary: true, count: 2, workArea: { width: 5120, height: 1995 } });
    expect(rows).toEqual([
      ['monitor.name', 'LG 34WK95U · primary'],
      ['monitor.resolution', '5120 × 2160'],
      ['monitor.scale', '125%'],
      ['monitor.ratio', '2.37 (21:9)'],
      ['monitor.workArea', '5120 × 1995 · 2.57 — excludes taskbar and dock'],
      ['monitor.count', '2'],
    ]);
    expect(screenRows({ current: monitor(null, 0, 0, 1000, 0), isPrimary: false, count: 1, workArea: null })[0]).toEqual(['monitor.name', 'Screen · secondary']);
  });

  it.each<[number, string | null]>([
    [1.25, '5:4'],
    [1.333, '4:3'],
    [1.5, '3:2'],
    [1.6, '16:10'],
    [1.78, '16:9'],
    [2.37, '21:9'],
    [2.4, '24:10'],
    [3.55, '32:9'],
    [2.0, null],
    [1.69, null],
    [1.74, '16:9'],
    [1.0, null],
  ])('ratio %f is named %s', (ratio, name) => {
    expect(ratioName(ratio)).toBe(name);
  });

  it.each<['auto' | 'on' | 'off', number, number, boolean]>([
    ['auto', 3440, 1440, true],
    ['auto', 2560, 1280, true],
    ['auto', 1920, 1080, false],
    ['on', 1920, 1080, true],
    ['off', 5120, 1440, false],
    ['auto', 1920, 0, false],
  ])('three columns with %s on %ix%i: %s', (layout, width, height, on) => {
    expect(ultrawideOn(layout, width, height)).toBe(on);
  });

  it('reads "…" while loading, the list when read, and "Couldn\'t read screen info" when the shell fails', async () => {
    const h = await opened();
    openPanel(h);
    h.panel.showTab('layout');
    expect(h.panel.get().screen).toEqual({ status: 'loading' });
    await settle();
    expect(h.panel.get().screen).toMatchObject({ status: 'ready', report: { current: { name: 'SIM-1' }, isPrimary: true, count: 1 } });

    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    h.desktop.install({ 'shell:monitors': () => Promise.reject(new Error('no display')) });
    h.panel.showTab('layout');
    await settle();
    expect(h.panel.get().screen).toEqual({ status: 'unknown' });
    expect(errors.mock.calls[0]?.[0]).toBe('[settings] monitor info failed');
    errors.mockRestore();
  });
});
