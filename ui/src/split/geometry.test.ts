import { describe, expect, it } from 'vitest';
import type { DockPosition } from '../state/settings';
import { overlayFrame } from '../bar/geometry';
import { droppedIntoScreen, hoverSlot, ultrawideOn, workRect } from './geometry';

const screen = { width: 1920, height: 1040 };

describe('the bar window mapped into the overlay', () => {
  it.each<[string, DockPosition, { width: number; height: number }, object]>([
    ['a top bar window grows to the screen, no offset', 'top', { width: 1920, height: 165 }, { width: 1920, height: 1040, offsetX: 0, offsetY: 0 }],
    ['a bottom bar window sits at the bottom of the overlay', 'bottom', { width: 1920, height: 165 }, { width: 1920, height: 1040, offsetX: 0, offsetY: 875 }],
    ['a right bar window sits at the right of the overlay', 'right', { width: 200, height: 1040 }, { width: 1920, height: 1040, offsetX: 1720, offsetY: 0 }],
    ['a left bar window has no offset', 'left', { width: 200, height: 1040 }, { width: 1920, height: 1040, offsetX: 0, offsetY: 0 }],
    ['a window within 40 px of the screen is the overlay already', 'bottom', { width: 1900, height: 1001 }, { width: 1900, height: 1001, offsetX: 0, offsetY: 0 }],
  ])('%s', (_name, position, inner, expected) => {
    expect(overlayFrame(position, inner, screen)).toEqual(expected);
  });
});

describe('the free work rectangle', () => {
  const bar = { width: 200, height: 165 };
  it.each<[DockPosition, { width: number; height: number }, object]>([
    ['top', { width: 1920, height: 1040 }, { left: 0, top: 165, width: 1920, height: 875 }],
    ['bottom', { width: 1920, height: 1040 }, { left: 0, top: 0, width: 1920, height: 875 }],
    ['left', { width: 1920, height: 1040 }, { left: 200, top: 0, width: 1720, height: 1040 }],
    ['right', { width: 1920, height: 1040 }, { left: 0, top: 0, width: 1720, height: 1040 }],
    ['top', { width: 1280, height: 300 }, { left: 0, top: 165, width: 1280, height: 200 }],
    ['right', { width: 400, height: 700 }, { left: 0, top: 0, width: 320, height: 700 }],
  ])('%s dock in a %o overlay', (position, overlay, expected) => {
    expect(workRect(position, overlay, bar)).toEqual(expected);
  });
});

describe('the hover slot', () => {
  const rect = { left: 0, top: 100, width: 1000, height: 500 };
  const at = (fx: number, fy: number) => [rect.left + fx * rect.width, rect.top + fy * rect.height] as const;
  it.each<[string, readonly [number, number], number, boolean, string]>([
    ['no window: halves by the larger offset from the centre', at(0.9, 0.55), 0, false, 'right'],
    ['one window, upper third near the left edge: |dx| 0.4 beats |dy| 0.2', at(0.1, 0.3), 1, false, 'left'],
    ['one window, near the top centre', at(0.45, 0.05), 1, false, 'top'],
    ['one window, near the bottom', at(0.6, 0.95), 1, false, 'bottom'],
    ['a point above the work rectangle clamps to its top edge', [500, 0], 1, false, 'top'],
    ['two windows without ultrawide: quarters', at(0.7, 0.8), 2, false, 'bottom-right'],
    ['two windows with ultrawide: the left third', at(0.2, 0.9), 2, true, 'col-left'],
    ['two windows with ultrawide: the middle third', at(0.5, 0.1), 2, true, 'col-center'],
    ['two windows with ultrawide: the right third', at(0.67, 0.5), 2, true, 'col-right'],
    ['three windows ignore ultrawide: quarters', at(0.2, 0.2), 3, true, 'top-left'],
    ['four windows, bottom left', at(0.49, 0.5), 4, false, 'bottom-left'],
    ['four windows, top right', at(0.5, 0.49), 4, false, 'top-right'],
  ])('%s', (_name, [x, y], n, ultrawide, expected) => {
    expect(hoverSlot(x, y, rect, n, ultrawide)).toBe(expected);
  });

  it('a work rectangle of zero size does not divide by zero', () => {
    expect(hoverSlot(5, 5, { left: 0, top: 0, width: 0, height: 0 }, 4, false)).toBe('bottom-right');
  });
});

describe('ultrawide drops', () => {
  it.each<[string, 'on' | 'off' | 'auto', { width: number; height: number } | null, boolean]>([
    ['on', 'on', { width: 1920, height: 1080 }, true],
    ['off', 'off', { width: 5120, height: 1440 }, false],
    ['auto on a 32:9 screen', 'auto', { width: 5120, height: 1440 }, true],
    ['auto on a 21:9 screen (2.37)', 'auto', { width: 3440, height: 1440 }, true],
    ['auto at exactly 2:1', 'auto', { width: 2000, height: 1000 }, true],
    ['auto on 16:9', 'auto', { width: 1920, height: 1080 }, false],
    ['auto without a screen size uses the inner size (2400 x 1000)', 'auto', null, true],
  ])('%s', (_name, setting, screenSize, expected) => {
    expect(ultrawideOn(setting, screenSize, { width: 2400, height: 1000 })).toBe(expected);
  });
});

describe('a release counts as a drop into the screen more than 24 px beyond the bar', () => {
  const win = { width: 1920, height: 1040 };
  const bar = { width: 200, height: 165 };
  it.each<[DockPosition, number, number, boolean]>([
    ['top', 500, 165 + 10, false],
    ['top', 500, 165 + 24, false],
    ['top', 500, 165 + 25, true],
    ['bottom', 500, 1040 - 165 - 25, true],
    ['bottom', 500, 1040 - 165 - 24, false],
    ['left', 225, 500, true],
    ['left', 224, 500, false],
    ['right', 1920 - 200 - 25, 500, true],
    ['right', 1920 - 200 - 10, 500, false],
  ])('%s dock, release at (%i, %i): %s', (position, x, y, expected) => {
    expect(droppedIntoScreen(position, x, y, win, bar)).toBe(expected);
  });
});
