import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { t } from '../i18n';
import { showModel } from '../model/testing';
import type { Settings } from '../state/settings';
import { tiles } from '../sync/testing';
import { barHarness, pointer, type BarHarness } from '../dock/testing';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const five = [{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }, { hwnd: 4 }, { hwnd: 5 }];

async function started(saved: object | null = null, settings: Partial<Settings> = {}) {
  const h = barHarness(five, settings);
  await h.sync.firstFetch(saved as never);
  await vi.advanceTimersByTimeAsync(0);
  return h;
}

const cardOf = (h: BarHarness, hwnd: number) => {
  const card = h.bar.strip().find((c) => c.hwnd === hwnd);
  if (!card) throw new Error(`no card ${hwnd}`);
  return card;
};

/** Presses card `hwnd` at `from` in the bar window, pulls it into the screen, then to (x, y). */
function drag(h: BarHarness, hwnd: number, x: number, y: number, from = { x: 100, y: 60 }) {
  const inward = h.settings.get().dockPosition === 'bottom' ? -35 : 35;
  h.bar.press(cardOf(h, hwnd), pointer(from.x, from.y, {}, h.metrics));
  h.bar.move(pointer(from.x + 2, from.y + inward, {}, h.metrics));
  h.runFrames();
  h.bar.move(pointer(x, y, {}, h.metrics));
  h.runFrames();
}

/** The native core turned the bar window into the full-screen overlay. */
const becomeOverlay = (h: BarHarness) => {
  h.metrics.innerWidth = h.metrics.availWidth;
  h.metrics.innerHeight = h.metrics.availHeight;
};

const model = (h: BarHarness) => showModel(h.store.get());

describe('dragging a card into the screen', () => {
  it('drop on the right half next to the one shown window: the two end side by side', async () => {
    const h = await started();
    expect(model(h)).toBe('view 1 ; strip 2 3 4 5');
    drag(h, 3, 1000, 400);
    expect(h.split.get()).toEqual({ hwnd: 3, x: 1000, y: 400, hover: 'right' });
    becomeOverlay(h);
    h.bar.release(pointer(1000, 400, {}, h.metrics));
    expect(h.split.get()).toBeNull();
    await vi.advanceTimersByTimeAsync(0);
    expect(model(h)).toBe('view 1+3 ; strip 2 4 5 ; source 1');
    expect(tiles()).toEqual(['layout 1@0,0,0.5,1 3@0.5,0,0.5,1']);
    expect(h.sent('dock_manager_to_top')).toEqual([]);
  });

  it('a drag that ends 10 px beyond the bar changes nothing and returns the bar to its size', async () => {
    const h = await started();
    drag(h, 3, 300, 400);
    becomeOverlay(h);
    h.bar.release(pointer(300, 165 + 10, {}, h.metrics));
    await vi.advanceTimersByTimeAsync(0);
    expect(model(h)).toBe('view 1 ; strip 2 3 4 5');
    expect(tiles()).toEqual([]);
    expect(h.sent('dock_manager_to_top')).toEqual([{ position: 'top', barHeight: 165 }]);
    expect(h.sync.covered).toBe(false);
  });

  it('on a bottom dock the pointer is mapped into the overlay before the window has grown', async () => {
    const h = await started(null, { dockPosition: 'bottom' });
    h.metrics.innerHeight = 165;
    drag(h, 3, 640, 20, { x: 640, y: 100 });
    expect(h.split.get()).toEqual({ hwnd: 3, x: 640, y: 20 + (720 - 165), hover: 'bottom' });
  });

  it('two side by side with ultrawide on: three equal columns with the dropped window in the hovered one', async () => {
    const saved = { entries: [{ group: [{ hwnd: 1, key: '' }, { hwnd: 2, key: '' }] }, { app: { hwnd: 3, key: '' } }], shownIndex: 0 };
    const h = await started(saved, { ultrawideLayout: 'on' });
    drag(h, 3, 640, 400);
    expect(h.split.get()?.hover).toBe('col-center');
    becomeOverlay(h);
    h.bar.release(pointer(640, 400, {}, h.metrics));
    await vi.advanceTimersByTimeAsync(0);
    expect(model(h)).toMatch(/^view 1\+3\+2 v=columns ;/);
    expect(tiles().at(-1)).toBe(`layout 1@0,0,${1 / 3},1 3@${1 / 3},0,${1 / 3},1 2@${2 / 3},0,${1 - 2 / 3},1`);
  });

  it('a refused tiling restores the view, shows the notice and returns the bar', async () => {
    const h = await started();
    h.desktop.refuseTiling = true;
    drag(h, 3, 1000, 400);
    becomeOverlay(h);
    h.bar.release(pointer(1000, 400, {}, h.metrics));
    await vi.advanceTimersByTimeAsync(0);
    expect(model(h)).toMatch(/^view 1 ;/);
    expect(h.bar.get().notice?.text).toBe(t('notice.openFailed', { title: 'app3 3' }));
    expect(h.sent('dock_manager_to_top')).toEqual([{ position: 'top', barHeight: 165 }]);
  });

  it('a cancelled drag clears the overlay state and returns the bar', async () => {
    const h = await started();
    drag(h, 3, 1000, 400);
    h.bar.onBlur();
    expect(h.split.get()).toBeNull();
    expect(h.bar.get().splitDrag).toBeNull();
    expect(h.sent('dock_manager_to_top')).toHaveLength(1);
  });

  it('the watchdog drops a drag shown for more than 15 s without any command', async () => {
    const h = await started();
    drag(h, 3, 1000, 400);
    vi.setSystemTime(Date.now() + 15_001);
    h.sync.watchdogCycle();
    expect(h.split.get()).toBeNull();
    expect(h.sent('dock_manager_to_top')).toEqual([]);
  });
});
