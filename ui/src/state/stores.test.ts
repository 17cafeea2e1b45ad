import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeCalls, installFake } from '../native/fake';
import { DEFAULT_SETTINGS, getCurrentBarSize } from './settings';
import { SettingsStore, loadSettings, needsRetile } from './settingsStore';
import { memoryStorage } from './storage';
import { parseLockedViews, parseRecentApps, parseSavedLayout } from './stores';

describe('load settings', () => {
  it.each([
    ['missing', {}],
    ['unparsable', { nimbraos_dock_settings_v1: '{oops' }],
  ])('%s storage reads as the defaults', (_name, data) => {
    expect(loadSettings(memoryStorage(data))).toEqual(DEFAULT_SETTINGS);
  });

  it('normalises a stored record', () => {
    const storage = memoryStorage({ nimbraos_dock_settings_v1: JSON.stringify({ dockHeight: 500, language: 'fr' }) });
    expect(loadSettings(storage)).toMatchObject({ dockHeight: 320, language: 'en' });
  });
});

describe('update settings: order of effects', () => {
  beforeEach(() => installFake());

  function makeStore(stored: object = {}) {
    const storage = memoryStorage({ nimbraos_dock_settings_v1: JSON.stringify(stored) });
    const log: string[] = [];
    const store = new SettingsStore({
      storage,
      send: (cmd, args) => log.push(`${cmd} ${JSON.stringify(args)}`),
      suppressAnimations: (ms) => log.push(`no-animation ${ms}`),
    });
    store.subscribe((next) => log.push(`render ${next.dockPosition} ${getCurrentBarSize().height}`));
    const origSet = storage.setItem;
    storage.setItem = (key, value) => {
      log.push(`write ${key}`);
      origSet(key, value);
    };
    return { store, storage, log };
  }

  it('position and size change: suppress, render, sizes, write, position', () => {
    const { store, log } = makeStore();
    store.update({ dockPosition: 'left', toolbarPlacement: 'side' });
    expect(log).toEqual([
      'no-animation 360',
      'render left 137',
      'set_dock_sizes {"height":137,"width":200}',
      'write nimbraos_dock_settings_v1',
      'set_dock_position {"position":"left","barSize":200}',
    ]);
    expect(store.takeChangeFlags()).toEqual({ positionChanged: true, sizeChanged: true });
    expect(store.takeChangeFlags()).toEqual({ positionChanged: false, sizeChanged: false });
  });

  it('the number and colour rules run only on the keys of the partial', () => {
    const { store, storage, log } = makeStore();
    store.update({ dockHeight: 999.4, dockBackgroundColor: '#FFF', language: 'ja' });
    expect(store.get()).toMatchObject({ dockHeight: 320, dockBackgroundColor: '#ffffff', language: 'ja' });
    expect(JSON.parse(storage.data.get('nimbraos_dock_settings_v1') ?? '')).toMatchObject({ dockHeight: 320 });
    expect(log.filter((l) => l.startsWith('set_dock'))).toEqual(['set_dock_sizes {"height":320,"width":200}']);
  });

  it('the same position sends nothing and sets no flag', () => {
    const { store, log } = makeStore({ dockPosition: 'bottom' });
    store.update({ dockPosition: 'bottom', itemGap: 4 });
    expect(log).toEqual(['render bottom 165', 'write nimbraos_dock_settings_v1']);
    expect(store.takeChangeFlags()).toEqual({ positionChanged: false, sizeChanged: false });
  });

  it('sends through the native bridge by default (ignoring failures)', async () => {
    installFake({ strict: true });
    const store = new SettingsStore({ storage: memoryStorage() });
    store.update({ dockWidth: 300 });
    await Promise.resolve();
    expect(fakeCalls()).toEqual([{ cmd: 'set_dock_sizes', args: { height: 165, width: 300 } }]);
  });

  it.each([
    [{ positionChanged: true, sizeChanged: false }, true, true, true],
    [{ positionChanged: true, sizeChanged: false }, false, true, false],
    [{ positionChanged: false, sizeChanged: true }, false, true, true],
    [{ positionChanged: true, sizeChanged: true }, true, false, false],
  ])('re-tile on panel close for %j, autoRetileOnMove %s, view shown %s: %s', (flags, auto, shown, retile) => {
    expect(needsRetile(flags, { ...DEFAULT_SETTINGS, autoRetileOnMove: auto }, shown)).toBe(retile);
  });
});

describe('further stores', () => {
  it('saved layout needs a list of entries', () => {
    expect(parseSavedLayout({ entries: [{ app: { hwnd: 1, key: 'a' } }], shownIndex: 0 })).toEqual({
      entries: [{ app: { hwnd: 1, key: 'a' } }],
      shownIndex: 0,
    });
    expect(parseSavedLayout({ entries: [], shownIndex: 'x' })).toEqual({ entries: [], shownIndex: null });
    expect(parseSavedLayout({ entries: {} })).toBeNull();
    expect(parseSavedLayout([1])).toBeNull();
  });

  it('locked views: a bare list is slots without z-order; a top-level list reads as empty', () => {
    const slot = { hwnd: 5, x_pct: 0, y_pct: 0, w_pct: 1, h_pct: 1 };
    expect(parseLockedViews({ '5': [slot], '5,6': { slots: [slot], zTop: [6, 5] }, bad: 3 })).toEqual({
      '5': { slots: [slot] },
      '5,6': { slots: [slot], zTop: [6, 5] },
    });
    expect(parseLockedViews([{ '5': [slot] }])).toEqual({});
  });

  it("locked views: app keys stay paired with their slots, and are dropped when they do not fit", () => {
    const slot = (hwnd: number) => ({ hwnd, x_pct: 0, y_pct: 0, w_pct: 0.5, h_pct: 1 });
    expect(
      parseLockedViews({
        '5,6': { slots: [slot(5), { hwnd: 'x' }, slot(6)], apps: ['c:\\a.exe', 'c:\\x.exe', 'c:\\b.exe'] },
        '7,8': { slots: [slot(7), slot(8)], apps: ['c:\\a.exe'] },
        '9,10': { slots: [slot(9), slot(10)], apps: ['c:\\a.exe', ''] },
      }),
    ).toEqual({
      '5,6': { slots: [slot(5), slot(6)], apps: ['c:\\a.exe', 'c:\\b.exe'] },
      '7,8': { slots: [slot(7), slot(8)] },
      '9,10': { slots: [slot(9), slot(10)] },
    });
  });

  it('recent apps: invalid entries dropped, 20 valid ones cut to 12', () => {
    const many = Array.from({ length: 20 }, (_, i) => ({ name: `App ${i}`, cmd: `app${i}.exe` }));
    expect(parseRecentApps(many)).toHaveLength(12);
    expect(parseRecentApps(many)[11]).toEqual({ name: 'App 11', cmd: 'app11.exe' });
    expect(parseRecentApps([{ name: 'x' }, { name: 'y', cmd: 'y.exe', extra: 1 }, null])).toEqual([{ name: 'y', cmd: 'y.exe' }]);
    expect(parseRecentApps({})).toEqual([]);
  });
});

describe('storage failures', () => {
  it('a throwing storage reads as absent and ignores writes', () => {
    const broken = { getItem: vi.fn(() => { throw new Error('denied'); }), setItem: vi.fn(() => { throw new Error('full'); }) };
    const store = new SettingsStore({ storage: broken, send: () => undefined });
    expect(store.get()).toEqual(DEFAULT_SETTINGS);
    expect(() => store.update({ itemGap: 3 })).not.toThrow();
  });
});
