import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { t } from '../i18n';
import { resetSyntheticIds, shownCard, type DockEntry } from '../model';
import { listen } from '../native';
import { resetTransport } from '../native/transport';
import { LOCKED_VIEWS_STORAGE_KEY } from '../state/stores';
import { MAX_DORMANT_LOCKS } from './locks';
import { slotDelta } from './locking';
import { setup, tiles, type SetupOptions, type Win } from './testing';

beforeEach(() => {
  vi.useFakeTimers();
  resetSyntheticIds();
  resetTransport();
});
afterEach(() => vi.useRealTimers());

const program = (hwnd: number, name: string): Win => ({ hwnd, process_name: `${name}.exe`, exe_path: `C:\\Apps\\${name}.exe`, title: `${name} ${hwnd}` });
const slot = (hwnd: number, x: number, y: number, w: number, h: number) => ({ hwnd, x_pct: x, y_pct: y, w_pct: w, h_pct: h });
const group = (hwnds: number[], extra: object = {}) => ({ group: hwnds.map((hwnd) => ({ hwnd, key: '' })), ...extra });

/** A desktop whose saved layout shows windows 1 and 2 as a group, with a card of window 3. */
async function shownPair(windows: Win[] = [program(1, 'code'), program(2, 'chrome'), program(3, 'mail')], options: SetupOptions = {}) {
  const saved = { entries: [group([1, 2]), { app: { hwnd: 3, key: '' } }], shownIndex: 0 };
  const h = setup(windows, { saved, ...options });
  await h.sync.firstFetch(saved);
  await vi.advanceTimersByTimeAsync(0);
  return h;
}

const shown = (h: ReturnType<typeof setup>): DockEntry => {
  const card = shownCard(h.store.get());
  if (!card) throw new Error(`no shown card in ${h.model()}`);
  return card;
};

const groupCard = (h: ReturnType<typeof setup>): DockEntry => {
  const found = h.store.get().dockWindows.find((c) => c.is_group === true);
  if (!found) throw new Error(`no group card in ${h.model()}`);
  return found;
};

describe('lock or unlock', () => {
  it('a group card that is not shown, with no cached geometry, is locked with its table slots; showing it tiles exactly those', async () => {
    const h = setup([program(1, 'a'), program(2, 'b'), program(3, 'c'), program(4, 'd')], {
      saved: { entries: [{ app: { hwnd: 1, key: '' } }, group([2, 3, 4], { variant: 'left' })], shownIndex: 0 },
    });
    await h.sync.firstFetch({ entries: [{ app: { hwnd: 1, key: '' } }, group([2, 3, 4], { variant: 'left' })], shownIndex: 0 });
    await h.sync.toggleLock(groupCard(h), false);
    expect(h.sent('get_window_slots')).toEqual([]);
    expect(h.locks.get('2,3,4')).toEqual({
      slots: [slot(2, 0, 0, 0.5, 0.5), slot(3, 0, 0.5, 0.5, 0.5), slot(4, 0.5, 0, 0.5, 1)],
      apps: ['c:\\apps\\b.exe', 'c:\\apps\\c.exe', 'c:\\apps\\d.exe'],
    });
    expect(h.notices).toEqual([t('notice.viewLocked')]);
    await h.sync.openWithClick(groupCard(h));
    expect(tiles().at(-1)).toBe('layout 2@0,0,0.5,0.5 3@0,0.5,0.5,0.5 4@0.5,0,0.5,1');
  });

  it('the shown view is locked with its geometry read back, z-order included; a second press unlocks it', async () => {
    const h = await shownPair();
    h.desktop.moveByHand(1, { x_pct: 0, y_pct: 0, w_pct: 0.6, h_pct: 1 });
    await h.sync.toggleShownLock();
    expect(h.locks.get('1,2')).toMatchObject({ slots: [slot(1, 0, 0, 0.6, 1), slot(2, 0.5, 0, 0.5, 1)], zTop: [1, 2] });
    await h.sync.toggleShownLock();
    expect(h.locks.isLocked('1,2')).toBe(false);
    expect(h.notices).toEqual([t('notice.viewLocked'), t('notice.viewUnlocked')]);
  });

  it('a failing read-back falls back to the table slots of the shown layout', async () => {
    const h = await shownPair();
    h.desktop.minimize(2);
    await h.sync.toggleShownLock();
    expect(h.locks.get('1,2')?.slots).toEqual([slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0, 0.5, 1)]);
  });
});

describe('the lock poll', () => {
  it('an unlocked view that the user rearranges is locked with a notice', async () => {
    const h = await shownPair();
    await h.sync.lockCycle();
    await h.sync.lockCycle();
    expect(h.locks.isLocked('1,2')).toBe(false);
    h.desktop.moveByHand(2, { x_pct: 0.5, y_pct: 0.2, w_pct: 0.5, h_pct: 0.8 });
    await h.sync.lockCycle();
    expect(h.locks.get('1,2')?.slots).toEqual([slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0.2, 0.5, 0.8)]);
    expect(h.notices).toEqual([t('notice.viewLocked')]);
  });

  it('with automatic locking off, a rearranged view stays unlocked', async () => {
    const h = await shownPair(undefined, { settings: { autoLockOnChange: false } });
    await h.sync.lockCycle();
    h.desktop.moveByHand(2, { x_pct: 0.4, y_pct: 0, w_pct: 0.6, h_pct: 1 });
    await h.sync.lockCycle();
    expect(h.locks.isLocked('1,2')).toBe(false);
    expect(h.sent('get_window_slots')).toEqual([]);
  });

  it('a movement below 0.01 is not a rearrangement; a new operation starts a new candidate', async () => {
    const h = await shownPair();
    await h.sync.lockCycle();
    h.desktop.moveByHand(2, { x_pct: 0.505, y_pct: 0, w_pct: 0.495, h_pct: 1 });
    await h.sync.lockCycle();
    expect(h.locks.isLocked('1,2')).toBe(false);
    await h.sync.retile();
    h.desktop.moveByHand(2, { x_pct: 0.6, y_pct: 0, w_pct: 0.4, h_pct: 1 });
    await h.sync.lockCycle();
    expect(h.locks.isLocked('1,2')).toBe(false);
  });

  it('a locked view follows the user silently; a reading within 0.002 writes nothing', async () => {
    const h = await shownPair();
    await h.sync.toggleShownLock();
    const version = h.locks.version;
    h.desktop.moveByHand(1, { x_pct: 0.001, y_pct: 0, w_pct: 0.5, h_pct: 1 });
    h.desktop.raise(2);
    h.desktop.raise(1);
    await h.sync.lockCycle();
    expect(h.locks.version).toBe(version);
    h.desktop.moveByHand(1, { x_pct: 0, y_pct: 0, w_pct: 0.7, h_pct: 1 });
    await h.sync.lockCycle();
    expect(h.locks.get('1,2')?.slots[0]).toEqual(slot(1, 0, 0, 0.7, 1));
    expect(h.notices).toEqual([t('notice.viewLocked')]);
  });

  it('a reading that arrives after the user unlocked the view does not lock it again', async () => {
    const h = await shownPair();
    await h.sync.toggleShownLock();
    h.desktop.moveByHand(1, { x_pct: 0, y_pct: 0, w_pct: 0.7, h_pct: 1 });
    const cycle = h.sync.lockCycle();
    h.locks.remove('1,2');
    await cycle;
    expect(h.locks.isLocked('1,2')).toBe(false);
  });

  it('is skipped while busy or a panel is open', async () => {
    const h = await shownPair();
    h.sync.begin();
    await h.sync.lockCycle();
    h.sync.end();
    expect(h.sent('get_window_slots')).toEqual([]);
  });

  it('lock, move a window by hand, show another view and come back: the locked geometry returns', async () => {
    const h = await shownPair();
    await h.sync.startWatchers(listen);
    await h.sync.toggleShownLock();
    h.desktop.moveByHand(1, { x_pct: 0, y_pct: 0, w_pct: 0.3, h_pct: 1 });
    h.desktop.moveByHand(2, { x_pct: 0.3, y_pct: 0, w_pct: 0.7, h_pct: 1 });
    await vi.advanceTimersByTimeAsync(1100);
    await h.sync.openWithClick(h.card(3));
    await h.sync.openWithClick(groupCard(h));
    expect(tiles().at(-1)).toBe('layout 1@0,0,0.3,1 2@0.3,0,0.7,1');
    h.sync.stop();
  });
});

describe('slot differences', () => {
  it('compares by handle, else by position; a missing window is an infinite difference', () => {
    expect(slotDelta([slot(1, 0, 0, 0.5, 1), slot(2, 0.5, 0, 0.5, 1)], [slot(2, 0.5, 0, 0.5, 1), slot(1, 0, 0, 0.52, 1)])).toBeCloseTo(0.02);
    expect(slotDelta([slot(1, 0, 0, 1, 1)], [slot(9, 0, 0.1, 1, 0.9)])).toBeCloseTo(0.1);
    expect(slotDelta([slot(1, 0, 0, 1, 1)], [])).toBe(Number.POSITIVE_INFINITY);
  });
});

describe('the layout picker', () => {
  it('choosing the grid on a locked four-window group removes its lock and does not tile a group that is not shown', async () => {
    const windows = [1, 2, 3, 4, 5].map((hwnd) => program(hwnd, `p${hwnd}`));
    const saved = { entries: [{ app: { hwnd: 5, key: '' } }, group([1, 2, 3, 4], { variant: 'columns' })], shownIndex: 0 };
    const h = setup(windows, { saved });
    await h.sync.firstFetch(saved);
    await h.sync.toggleLock(groupCard(h), false);
    h.sync.changeLayout(groupCard(h), false, { variant: 'right' });
    expect(h.locks.isLocked('1,2,3,4')).toBe(false);
    expect(groupCard(h).group_variant).toBe('right');
    expect(tiles()).toEqual([]);
  });

  it('rotating a shown three-window "right" view re-tiles: left → top right → bottom right → left', async () => {
    const saved = { entries: [group([1, 2, 3])], shownIndex: 0 };
    const h = setup([program(1, 'a'), program(2, 'b'), program(3, 'c')], { saved });
    await h.sync.firstFetch(saved);
    await vi.advanceTimersByTimeAsync(0);
    await h.sync.toggleShownLock();
    expect(h.locks.isLocked('1,2,3')).toBe(true);
    h.sync.changeLayout(shown(h), true, { rotate: true });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.model()).toMatch(/^view 3\+1\+2 /);
    expect(tiles().at(-1)).toBe('layout 3@0,0,0.5,1 1@0.5,0,0.5,0.5 2@0.5,0.5,0.5,0.5');
    expect(h.locks.isLocked('1,2,3')).toBe(false);
  });

  it('the orientation toggle of a locked shown pair drops the lock and re-tiles stacked', async () => {
    const h = await shownPair();
    await h.sync.toggleShownLock();
    h.sync.toggleSplit2(shown(h), true);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.store.get().split2Orientation).toBe('rows');
    expect(tiles().at(-1)).toBe('layout 1@0,0,1,0.5 2@0,0.5,1,0.5');
    expect(h.locks.isLocked('1,2')).toBe(false);
  });
});

describe('locks find their windows again by their programs', () => {
  const lockedPair = {
    '1,2': { slots: [slot(1, 0, 0, 0.3, 1), slot(2, 0.3, 0, 0.7, 1)], zTop: [2, 1], apps: ['c:\\apps\\code.exe', 'c:\\apps\\chrome.exe'] },
  };

  it('after a restart with new handles, the restored group takes the lock over and is tiled with it', async () => {
    const saved = { entries: [{ group: [{ hwnd: 1, key: 'c:\\apps\\code.exe' }, { hwnd: 2, key: 'c:\\apps\\chrome.exe' }] }], shownIndex: 0 };
    const h = setup([program(11, 'code'), program(12, 'chrome'), program(13, 'mail')], {
      saved,
      stored: { [LOCKED_VIEWS_STORAGE_KEY]: JSON.stringify(lockedPair) },
    });
    await h.sync.firstFetch(saved);
    await vi.advanceTimersByTimeAsync(0);
    expect(tiles()).toEqual(['layout 11@0,0,0.3,1 12@0.3,0,0.7,1']);
    expect(h.sent('tile_windows_layout').at(-1)?.zOrder).toEqual([12, 11]);
    expect(Object.keys(h.locks.all())).toEqual(['11,12']);
    expect(JSON.parse(h.storage.getItem(LOCKED_VIEWS_STORAGE_KEY) ?? '{}')).toHaveProperty('11,12');
  });

  it('closing a locked program keeps its lock; opened again, its card and the view find it', async () => {
    const h = await shownPair();
    await h.sync.startWatchers(listen);
    await h.sync.toggleShownLock();
    h.desktop.close(2);
    h.desktop.emitChanged();
    await vi.advanceTimersByTimeAsync(300);
    expect(h.locks.isLocked('1,2')).toBe(true);
    h.desktop.open({ ...program(22, 'chrome') }, { silent: true });
    h.desktop.emitChanged();
    await vi.advanceTimersByTimeAsync(300);
    h.store.dispatch({ type: 'DROP_TO_SPLIT', draggedHwnd: 22, dropSlot: 'right' });
    await h.sync.retile();
    expect(tiles().at(-1)).toBe('layout 1@0,0,0.5,1 22@0.5,0,0.5,1');
    expect(Object.keys(h.locks.all())).toEqual(['1,22']);
    h.sync.stop();
  });

  it("a lock whose window is still open is not taken by another window of the same program", async () => {
    const h = await shownPair([program(1, 'code'), program(2, 'chrome'), program(3, 'code')]);
    await h.sync.startWatchers(listen);
    await h.sync.toggleShownLock();
    expect(h.locks.lockedSlotsFor([h.desktop.info(3), h.desktop.info(2)])).toBeNull();
    expect(Object.keys(h.locks.all())).toEqual(['1,2']);
    h.sync.stop();
  });

  it('forgetting: a lock without program identities goes with its window; only the newest dormant locks stay', async () => {
    const dormant = Object.fromEntries(
      Array.from({ length: MAX_DORMANT_LOCKS + 2 }, (_, i) => [String(100 + i), { slots: [slot(100 + i, 0, 0, 1, 1)], apps: [`c:\\apps\\old${i}.exe`] }]),
    );
    const h = await shownPair([program(1, 'code'), program(2, 'chrome'), program(3, 'mail')], {
      stored: { [LOCKED_VIEWS_STORAGE_KEY]: JSON.stringify({ '3,77': { slots: [slot(3, 0, 0, 1, 1), slot(77, 0, 0, 1, 1)] }, ...dormant }) },
    });
    await h.sync.startWatchers(listen);
    const keys = Object.keys(h.locks.all());
    expect(keys).not.toContain('3,77');
    expect(keys).toHaveLength(MAX_DORMANT_LOCKS);
    expect(keys[0]).toBe('102');
    h.sync.stop();
  });
});
