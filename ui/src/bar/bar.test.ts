import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLanguage, t } from '../i18n';
import { showModel } from '../model/testing';
import type { DockPosition } from '../state/settings';
import { menuPlacement, noticePlacement, swipeMeasure } from './geometry';
import type { PanelDismissal, PanelKind } from './barWindow';
import { barHarness, pointer } from '../dock/testing';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setLanguage('en');
});

const five = [{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }, { hwnd: 4 }, { hwnd: 5 }];

async function started(windows = five, saved?: object) {
  const h = barHarness(windows);
  await h.sync.firstFetch((saved ?? null) as never);
  return h;
}

const strip = (h: ReturnType<typeof barHarness>) => h.bar.strip();
const cardOf = (h: ReturnType<typeof barHarness>, hwnd: number) => {
  const card = strip(h).find((c) => c.hwnd === hwnd);
  if (!card) throw new Error(`no card ${hwnd}`);
  return card;
};

describe('context menu and the expand sequence', () => {
  it('a right click during a split drag opens no menu', async () => {
    const h = await started();
    h.bar.press(cardOf(h, 3), pointer(100, 60));
    h.bar.move(pointer(102, 95));
    h.runFrames();
    expect(h.bar.get().splitDrag?.hwnd).toBe(3);
    expect(h.sent('set_dock_fullscreen_overlay')).toEqual([{ fullscreen: true, barHeight: 165, position: 'top' }]);
    h.bar.openMenu(cardOf(h, 4), 300, 60);
    h.runFrames(3);
    expect(h.bar.get().menu).toBeNull();
    expect(h.sent('set_dock_expanded')).toEqual([]);
  });

  it('right click, then Escape before two frames: no menu, and a shrunken window', async () => {
    const h = await started();
    h.bar.openMenu(cardOf(h, 3), 300, 60);
    h.runFrames(1);
    h.bar.onEscape();
    h.runFrames(3);
    expect(h.bar.get().menu).toBeNull();
    expect(h.sent('set_dock_expanded').map((a) => a.expanded)).toEqual([true, false]);
  });

  it('opens after two frames at the placement of the formula, and closes on a late blur only', async () => {
    const h = await started();
    h.bar.openMenu(cardOf(h, 3), 1250, 60);
    h.runFrames(2);
    expect(h.bar.get().menu).toMatchObject({ hwnd: 3, position: 'top', style: { left: 1044, top: 60 } });
    h.bar.onBlur();
    expect(h.bar.get().menu).not.toBeNull();
    vi.advanceTimersByTime(150);
    h.bar.onBlur();
    expect(h.bar.get().menu).toBeNull();
  });

  it.each<[DockPosition, number, number, object]>([
    ['top', 500, 40, { left: 500, top: 40 }],
    ['bottom', 500, 700, { left: 500, bottom: 20 }],
    ['left', 150, 700, { left: 150, top: 524 }],
    ['right', 1900, 40, { right: 20, top: 40 }],
  ])('menu placement on a %s dock', (position, x, y, expected) => {
    expect(menuPlacement(position, x, y, 1920, 720)).toEqual(expected);
  });
});

describe('selection notices', () => {
  const saved = {
    entries: [
      { app: { hwnd: 1, key: '' } },
      { group: [2, 3].map((hwnd) => ({ hwnd, key: '' })) },
      { group: [4, 5].map((hwnd) => ({ hwnd, key: '' })) },
      { group: [6, 7, 8, 9].map((hwnd) => ({ hwnd, key: '' })) },
      { app: { hwnd: 10, key: '' } },
      { app: { hwnd: 11, key: '' } },
    ],
    shownIndex: 0,
  };
  const windows = [...Array.from({ length: 10 }, (_, i) => ({ hwnd: i + 1 })), { hwnd: 11, is_elevated: true, title: 'Admin Tool' }];

  it.each<[string, number[], string | null, number[]]>([
    ['a second card shows the merge hint', [10, -1001], t('notice.mergeHintDown', { count: 2, apps: 3 }), [10, -1001]],
    ['a four-window group is too big', [-1003], t('notice.mergeGroupTooBig'), []],
    ['a third card that would make five windows is over the limit', [10, -1001, -1002], t('notice.mergeLimit'), [10, -1001]],
    ['an elevated window gets the admin notice', [11], t('notice.adminBlocked', { title: 'Admin Tool' }), []],
    ['a second Ctrl-click removes a card', [10, -1001, 10], t('notice.mergeHintDown', { count: 2, apps: 3 }), [-1001]],
  ])('Ctrl-click: %s', async (_name, clicks, notice, selected) => {
    const h = barHarness(windows);
    await h.sync.firstFetch(saved as never);
    for (const hwnd of clicks) h.bar.click(cardOf(h, hwnd), { ctrl: true });
    expect(h.bar.get().notice?.text ?? null).toBe(notice);
    expect(h.bar.get().selection.cards).toEqual(selected);
  });

  it('Shift-click without an anchor selects from the first card of the strip', async () => {
    const h = barHarness(windows);
    await h.sync.firstFetch(saved as never);
    expect(strip(h).map((c) => c.hwnd)).toEqual([1, -1001, -1002, -1003, 10, 11]);
    h.bar.click(cardOf(h, -1001), { shift: true });
    expect(h.bar.get().selection).toEqual({ cards: [1, -1001], anchor: 1 });
    expect(h.bar.get().notice?.text).toBe(t('notice.mergeHintDown', { count: 2, apps: 3 }));
    h.bar.click(cardOf(h, -1002), { shift: true });
    expect(h.bar.get().selection.cards).toEqual([1, -1001]);
    expect(h.bar.get().notice?.text).toBe(t('notice.mergeLimit'));
  });

  it('Escape clears a selection of two and its "2 cards selected" notice; other notices stay', async () => {
    const h = await started();
    h.bar.click(cardOf(h, 2), { ctrl: true });
    h.bar.click(cardOf(h, 4), { ctrl: true });
    expect(h.bar.get().notice?.text).toBe(t('notice.mergeHintDown', { count: 2, apps: 2 }));
    h.bar.onEscape();
    expect(h.bar.get().selection.cards).toEqual([]);
    expect(h.bar.get().notice).toBeNull();
    h.bar.click(cardOf(h, 2), { ctrl: true });
    h.bar.notice('notice.viewLocked');
    h.bar.onEscape();
    expect(h.bar.get().notice?.text).toBe(t('notice.viewLocked'));
  });

  it('a plain click clears a selection of two and hides its notice; the merge entry groups and opens', async () => {
    const h = barHarness(windows);
    await h.sync.firstFetch(saved as never);
    h.bar.click(cardOf(h, 10), { ctrl: true });
    h.bar.click(cardOf(h, -1001), { ctrl: true });
    h.bar.mergeSelection();
    await vi.advanceTimersByTimeAsync(10);
    expect(showModel(h.store.get())).toContain('view 10+2+3 ;');
    expect(h.sent('tile_windows_layout')).toHaveLength(1);
    h.bar.click(cardOf(h, 1), { ctrl: true });
    h.bar.click(cardOf(h, -1002), { ctrl: true });
    expect(h.bar.get().notice).not.toBeNull();
    h.bar.click(cardOf(h, 1), {});
    expect(h.bar.get().selection.cards).toEqual([]);
    expect(h.bar.get().notice).toBeNull();
  });
});

describe('swipe to close', () => {
  it.each<[string, number, boolean, number]>([
    ['55 px with the pointer in the middle of the bar', 55, false, 0.583],
    ['55 px ending at the screen edge', 55, true, 1],
    ['80 px anywhere', 80, false, 1],
    ['25 px', 25, false, 0.083],
  ])('%s', (_name, pull, atEdge, progress) => {
    const measure = swipeMeasure('top', 0, -pull, atEdge);
    expect(measure.armed).toBe(progress === 1);
    expect(Number(measure.progress.toFixed(3))).toBe(progress);
  });

  it.each<[string, number, number[], boolean]>([
    ['a 55 px pull in the middle of the bar is not armed and closes nothing', 140, [55], false],
    ['the same pull ending at the screen edge is armed and closes on release', 56, [55], true],
    ['90 px pulled back to 30 px before release closes nothing', 140, [90, 30], false],
  ])('%s', async (_name, startY, pulls, closes) => {
    const h = await started();
    h.bar.press(cardOf(h, 3), pointer(300, startY));
    for (const pull of pulls) {
      h.bar.move(pointer(300, startY - pull));
      h.runFrames();
    }
    const end = pointer(300, startY - (pulls.at(-1) ?? 0));
    expect(h.bar.get().swipe).toMatchObject({ hwnd: 3, count: 1, armed: closes });
    h.bar.release(end);
    await vi.advanceTimersByTimeAsync(10);
    expect(h.bar.get().swipe).toBeNull();
    expect(h.sent('close_window')).toEqual(closes ? [{ targetHwnd: 3 }] : []);
  });

  it('a sideways move is no swipe; a release after movement does nothing; a still release opens the card', async () => {
    const h = await started();
    h.bar.press(cardOf(h, 3), pointer(300, 80));
    h.bar.move(pointer(340, 78));
    h.runFrames();
    h.bar.release(pointer(340, 78));
    expect(h.bar.get().swipe).toBeNull();
    await vi.advanceTimersByTimeAsync(10);
    expect(h.sent('activate_and_tile_below')).toEqual([]);
    h.bar.press(cardOf(h, 3), pointer(300, 80));
    h.bar.release(pointer(302, 81));
    await vi.advanceTimersByTimeAsync(10);
    expect(h.sent('activate_and_tile_below')).toMatchObject([{ targetHwnd: 3 }]);
  });
});

describe('the merge hint', () => {
  it.each<[DockPosition, string]>([
    ['bottom', 'up'],
    ['top', 'down'],
    ['left', 'to the right'],
    ['right', 'to the left'],
  ])('on a %s dock says to drag one %s, into the screen', async (dockPosition, way) => {
    const h = barHarness(five, { dockPosition });
    await h.sync.firstFetch(null);
    h.bar.click(cardOf(h, 2), { ctrl: true });
    h.bar.click(cardOf(h, 4), { ctrl: true });
    expect(h.bar.get().notice?.text).toContain(`drag one ${way},`);
  });
});

describe('notice banner', () => {
  it('on a top dock at the right end of a narrow window: clamped 8 px from the right, the toast rect clamped to the window', () => {
    const place = noticePlacement('top', { left: 100, top: 0, width: 400, height: 165 }, { width: 260, height: 40 }, { width: 400, height: 600 }, 1.5);
    expect(place).toEqual({ left: 132, top: 175, rect: [171, 235, 600, 350] });
  });

  it('is sent as set_dock_toast_rect, hides after 4.5 s and then sends null', async () => {
    const h = await started();
    h.metrics.innerWidth = 400;
    h.metrics.innerHeight = 600;
    h.metrics.devicePixelRatio = 1.5;
    h.bar.setBarRect({ left: 100, top: 0, width: 400, height: 165 });
    h.bar.setNoticeSize({ width: 260, height: 40 });
    h.bar.showNotice('hello');
    expect(h.bar.placeNotice()).toEqual({ left: 132, top: 175 });
    vi.advanceTimersByTime(4500);
    expect(h.bar.get().notice).toBeNull();
    expect(h.sent('set_dock_toast_rect')).toEqual([{ rect: [171, 235, 600, 350] }, { rect: null }]);
  });
});

describe('flash, Open last and the theme toggle', () => {
  it('flashes the card that becomes shown, and clears after 2 s', async () => {
    const h = await started();
    await h.sync.openWithClick(cardOf(h, 4));
    expect(h.bar.get().flash).toMatchObject({ green: [4], orange: [], blue: true });
    vi.advanceTimersByTime(2000);
    expect(h.bar.get().flash).toBeNull();
  });

  it('Collapse remembers the view; "Open last" finds its card until a window is shown again', async () => {
    const h = await started();
    await h.sync.openWithClick(cardOf(h, 4));
    await h.sync.collapse();
    expect(h.bar.openLastCard()?.hwnd).toBe(4);
    await h.sync.openWithClick(cardOf(h, 2));
    expect(h.bar.get().lastCollapsed).toBeNull();
  });

  it('switches between the last dark and the last light colour', async () => {
    const h = await started();
    h.bar.rememberColour(h.settings.get().dockBackgroundColor);
    h.bar.toggleTheme();
    expect(h.settings.get().dockBackgroundColor).toBe('#f8fafc');
    h.bar.rememberColour('#e0f2fe');
    h.settings.update({ dockBackgroundColor: '#1e293b' });
    h.bar.rememberColour('#1e293b');
    h.bar.toggleTheme();
    expect(h.settings.get().dockBackgroundColor).toBe('#e0f2fe');
  });
});

describe('reordering', () => {
  it('only a movement along the strip may become a reorder drag; a pull across it stays a swipe candidate', async () => {
    const h = await started();
    h.bar.press(cardOf(h, 3), pointer(300, 120));
    h.bar.move(pointer(300, 110));
    h.runFrames();
    expect(h.bar.mayReorder()).toBe(false);
    h.bar.move(pointer(300, 90));
    h.runFrames();
    expect(h.bar.get().swipe).toMatchObject({ hwnd: 3 });
    h.bar.cancelGesture();
    h.bar.press(cardOf(h, 3), pointer(300, 120));
    h.bar.move(pointer(312, 121));
    h.runFrames();
    expect(h.bar.mayReorder()).toBe(true);
  });
});

describe('hiding an application', () => {
  it('lists it once, drops all its windows, says so, and re-tiles a view that changed', async () => {
    const h = barHarness([
      { hwnd: 1, process_name: 'notes.exe', exe_path: 'C:\\Apps\\notes.exe' },
      { hwnd: 2, process_name: 'code.exe', exe_path: 'C:\\Apps\\Code.exe' },
      { hwnd: 3, process_name: 'code.exe', exe_path: 'C:\\Apps\\Code.exe' },
    ]);
    const saved = { entries: [{ group: [{ hwnd: 1, key: '' }, { hwnd: 2, key: '' }] }, { app: { hwnd: 3, key: '' } }], shownIndex: 0 };
    await h.sync.firstFetch(saved as never);
    await vi.advanceTimersByTimeAsync(10);
    const tiledBefore = h.sent('activate_and_tile_below').length;
    h.bar.hideApplication(cardOf(h, 3));
    await vi.advanceTimersByTimeAsync(10);
    expect(h.sent('activate_and_tile_below').slice(tiledBefore)).toMatchObject([{ targetHwnd: 1 }]);
    h.bar.hideApplication(cardOf(h, 1));
    await vi.advanceTimersByTimeAsync(10);
    expect(h.settings.get().ignoredApps.map((a) => a.key)).toEqual(['c:\\apps\\code.exe', 'c:\\apps\\notes.exe']);
    expect(showModel(h.store.get())).toBe('view - ; strip - ; source 0');
    expect(h.bar.get().notice?.text).toBe(t('notice.appIgnored', { name: 'notes' }));
    expect(h.sent('activate_and_tile_below').length).toBe(tiledBefore + 1);
  });

  it('an application not on screen leaves the shown view as it is: no new tiling', async () => {
    const h = barHarness([
      { hwnd: 1, process_name: 'notes.exe', exe_path: 'C:\\Apps\\notes.exe' },
      { hwnd: 2, process_name: 'mail.exe', exe_path: 'C:\\Apps\\mail.exe' },
      { hwnd: 3, process_name: 'code.exe', exe_path: 'C:\\Apps\\Code.exe' },
    ]);
    const saved = { entries: [{ group: [{ hwnd: 1, key: '' }, { hwnd: 2, key: '' }] }, { app: { hwnd: 3, key: '' } }], shownIndex: 0 };
    await h.sync.firstFetch(saved as never);
    await vi.advanceTimersByTimeAsync(10);
    const tilings = () => h.sent('tile_windows_layout').length + h.sent('activate_and_tile_below').length;
    const before = tilings();
    h.bar.hideApplication(cardOf(h, 3));
    await vi.advanceTimersByTimeAsync(1000);
    expect(showModel(h.store.get())).toContain('view 1+2 ;');
    expect(tilings()).toBe(before);
  });

  it('hidden from the card menu: the menu closes and the enlarged window shrinks', async () => {
    const h = barHarness([{ hwnd: 1, process_name: 'notes.exe' }, { hwnd: 2, process_name: 'mail.exe' }]);
    await h.sync.firstFetch(null);
    h.bar.openMenu(cardOf(h, 2), 300, 60);
    h.runFrames(2);
    expect(h.bar.get().menu).not.toBeNull();
    expect(h.sent('set_dock_expanded').map((a) => a.expanded)).toEqual([true]);
    h.bar.hideApplicationFromMenu(cardOf(h, 2));
    h.runFrames(3);
    await vi.advanceTimersByTimeAsync(10);
    expect(h.bar.get().menu).toBeNull();
    expect(h.sent('set_dock_expanded').map((a) => a.expanded)).toEqual([true, false]);
  });
});

describe('merge drag', () => {
  it('a selected window closes during the drag and the release is armed: the bar comes back', async () => {
    const h = await started();
    h.bar.click(cardOf(h, 2), { ctrl: true });
    h.bar.click(cardOf(h, 4), { ctrl: true });
    h.bar.press(cardOf(h, 4), pointer(500, 60));
    h.bar.move(pointer(500, 100));
    h.runFrames();
    expect(h.bar.get().merge?.armed).toBe(true);
    h.store.dispatch({ type: 'REMOVE_WINDOW', hwnd: 2 });
    h.bar.release(pointer(500, 100));
    await vi.advanceTimersByTimeAsync(300);
    expect(h.bar.get().merge).toBeNull();
    expect(h.sent('tile_windows_layout')).toEqual([]);
    expect(h.sent('dock_manager_to_top')).toEqual([{ barHeight: 165, position: 'top' }]);
  });

  it.each<[string, number, boolean]>([
    ['pulled into the screen and released: the selection becomes a group and opens', 40, true],
    ['released on the bar: the cards fly back and the bar returns to its size', 8, false],
  ])('%s', async (_name, pull, merges) => {
    const h = await started();
    h.bar.click(cardOf(h, 2), { ctrl: true });
    h.bar.click(cardOf(h, 4), { ctrl: true });
    h.bar.press(cardOf(h, 4), pointer(500, 60));
    h.bar.move(pointer(500, 60 + pull));
    h.runFrames();
    expect(h.sent('set_dock_fullscreen_overlay')).toEqual([{ fullscreen: true, barHeight: 165, position: 'top' }]);
    expect(h.bar.get().merge).toMatchObject({ armed: merges, returning: false });
    expect(h.bar.get().merge?.items.map((i) => i.hwnd)).toEqual([2, 4]);
    h.bar.release(pointer(500, 60 + pull));
    if (!merges) expect(h.bar.get().merge?.returning).toBe(true);
    await vi.advanceTimersByTimeAsync(300);
    expect(h.bar.get().merge).toBeNull();
    if (merges) {
      expect(showModel(h.store.get())).toContain('view 2+4 ;');
      expect(h.sent('tile_windows_layout')).toHaveLength(1);
    } else {
      expect(h.sent('dock_manager_to_top')).toEqual([{ barHeight: 165, position: 'top' }]);
      expect(h.bar.get().selection.cards).toEqual([2, 4]);
    }
  });
});

describe('closing a panel with dismissPanel', () => {
  async function withPanel(kind: PanelKind) {
    const h = await started();
    h.bar.openPanel(kind);
    h.runFrames(2);
    expect(h.bar.get().panel).toBe(kind);
    return h;
  }
  const expanded = (h: ReturnType<typeof barHarness>) => h.sent('set_dock_expanded').map((a) => a.expanded);

  // The launcher's close, the sign-in close and the settings close: how long the bar stays
  // without animation after the close (the full shrink adds 260 ms at 320 ms).
  it.each<[string, PanelKind, Omit<PanelDismissal, 'afterShrink'>, boolean, boolean]>([
    ['only the launcher, full shrink', 'launcher', { only: 'launcher' }, true, false],
    ['any panel, quick shrink', 'settings', { quickShrink: true }, false, false],
    ['any panel, quick shrink after 500 ms without animation', 'settings', { noAnimationMs: 500, quickShrink: true }, true, false],
  ])('%s: closes at once, shrinks one frame later, then runs afterShrink', async (_name, kind, options, stillAt400, stillAt600) => {
    const h = await withPanel(kind);
    const seen: unknown[] = [];
    h.bar.dismissPanel({ ...options, afterShrink: () => seen.push(expanded(h)) });
    expect(h.bar.get().panel).toBeNull();
    expect(h.bar.get().noAnimation).toBe(true);
    expect(expanded(h)).toEqual([true]);
    h.runFrames(1);
    expect(expanded(h)).toEqual([true, false]);
    expect(h.sent('set_dock_expanded').at(-1)).toEqual({ expanded: false, barHeight: 165, position: 'top' });
    expect(seen).toEqual([[true, false]]);
    vi.advanceTimersByTime(400);
    expect(h.bar.get().noAnimation).toBe(stillAt400);
    vi.advanceTimersByTime(200);
    expect(h.bar.get().noAnimation).toBe(stillAt600);
  });

  it('closing only the launcher leaves the settings panel and the window alone', async () => {
    const h = await withPanel('settings');
    const afterShrink = vi.fn();
    h.bar.dismissPanel({ only: 'launcher', afterShrink });
    h.runFrames(3);
    expect(h.bar.get().panel).toBe('settings');
    expect(expanded(h)).toEqual([true]);
    expect(afterShrink).not.toHaveBeenCalled();
  });

  it.each<[string, (h: ReturnType<typeof barHarness>) => void]>([
    ['a panel opened again', (h) => h.bar.openPanel('launcher')],
    ['a context menu', (h) => h.bar.openMenu(cardOf(h, 2), 300, 60)],
  ])('%s before the frame: no shrink and no afterShrink, the window stays enlarged', async (_name, reopen) => {
    for (const options of [{ only: 'launcher' }, { quickShrink: true }] satisfies PanelDismissal[]) {
      const h = await withPanel('launcher');
      const afterShrink = vi.fn();
      h.bar.dismissPanel({ ...options, afterShrink });
      reopen(h);
      h.runFrames(3);
      expect(expanded(h)).toEqual([true, true]);
      expect(afterShrink).not.toHaveBeenCalled();
    }
  });
});
