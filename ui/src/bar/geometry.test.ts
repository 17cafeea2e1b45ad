import { describe, expect, it } from 'vitest';
import type { DockPosition } from '../state/settings';
import {
  atDockEdge,
  moved,
  noticePlacement,
  pulledIntoScreen,
  swipeMeasure,
  swipeStarts,
  MOVE_THRESHOLD_PX,
  SPLIT_START_PX,
  SWIPE_ARMED_PX,
  SWIPE_EDGE_ARMED_PX,
  SWIPE_EDGE_TOLERANCE_PX,
  SWIPE_START_PX,
} from './geometry';

// The rules hold on every edge the bar can sit on. A movement is written as `inward` (towards
// the screen, away from the edge that holds the bar) and `cross` (along the bar); each edge turns
// it into its own dx, dy.
const EDGES: DockPosition[] = ['top', 'bottom', 'left', 'right'];
const INWARD: Record<DockPosition, [number, number]> = { top: [0, 1], bottom: [0, -1], left: [1, 0], right: [-1, 0] };

function delta(edge: DockPosition, inward: number, cross: number): [number, number] {
  const [ix, iy] = INWARD[edge];
  // The cross axis is the other one, in its positive direction.
  return [ix * inward + (ix === 0 ? cross : 0), iy * inward + (iy === 0 ? cross : 0)];
}

// A dock window of 1000 × 100 (horizontal) or 100 × 700 (vertical) at (200, 300) on the screen.
function dockWindow(edge: DockPosition) {
  const vertical = edge === 'left' || edge === 'right';
  return { screenX: 200, screenY: 300, outerWidth: vertical ? 100 : 1000, outerHeight: vertical ? 700 : 100 };
}

/** The screen point `depth` px inside the window from its outer edge on the dock's side. */
function pointInside(edge: DockPosition, depth: number) {
  const w = dockWindow(edge);
  switch (edge) {
    case 'top':
      return { screenX: 500, screenY: w.screenY + depth };
    case 'bottom':
      return { screenX: 500, screenY: w.screenY + w.outerHeight - depth };
    case 'left':
      return { screenX: w.screenX + depth, screenY: 500 };
    case 'right':
      return { screenX: w.screenX + w.outerWidth - depth, screenY: 500 };
  }
}

describe.each(EDGES)('the bar on the %s edge', (edge) => {
  it('the screen edge counts within the 2 px tolerance and not one pixel further', () => {
    expect(atDockEdge(edge, pointInside(edge, 0), dockWindow(edge))).toBe(true);
    expect(atDockEdge(edge, pointInside(edge, SWIPE_EDGE_TOLERANCE_PX), dockWindow(edge))).toBe(true);
    expect(atDockEdge(edge, pointInside(edge, SWIPE_EDGE_TOLERANCE_PX + 1), dockWindow(edge))).toBe(false);
  });

  it.each<[string, number, number, boolean]>([
    ['just at the start distance', SPLIT_START_PX, 0, false],
    ['one pixel past it', SPLIT_START_PX + 1, 0, true],
    ['outward instead of inward', -(SPLIT_START_PX + 10), 0, false],
    ['more along the bar than into the screen', 40, 48, false],
    ['into the screen with some sideways drift', 40, 30, true],
  ])('split start, %s', (_name, inward, cross, starts) => {
    expect(pulledIntoScreen(edge, ...delta(edge, inward, cross))).toBe(starts);
    // Sideways drift counts the same to either side.
    expect(pulledIntoScreen(edge, ...delta(edge, inward, -cross))).toBe(starts);
  });

  it.each<[string, number, number, boolean]>([
    ['just at the start distance', SWIPE_START_PX, 0, false],
    ['one pixel past it, towards the edge', SWIPE_START_PX + 1, 0, true],
    ['into the screen instead', -(SWIPE_START_PX + 10), 0, false],
    ['more along the bar than towards the edge', 30, 40, false],
  ])('swipe start, %s', (_name, outward, cross, starts) => {
    expect(swipeStarts(edge, ...delta(edge, -outward, cross))).toBe(starts);
    expect(swipeStarts(edge, ...delta(edge, -outward, -cross))).toBe(starts);
  });

  it.each<[number, boolean, boolean]>([
    [SWIPE_ARMED_PX - 1, false, false],
    [SWIPE_ARMED_PX, false, true],
    [SWIPE_EDGE_ARMED_PX - 1, true, false],
    [SWIPE_EDGE_ARMED_PX, true, true],
  ])('swipe of %i px (at the screen edge: %s) armed: %s', (outward, atEdge, armed) => {
    const measure = swipeMeasure(edge, ...delta(edge, -outward, 0), atEdge);
    expect(measure.armed).toBe(armed);
    expect(measure.pull).toBe(outward);
  });

  it('the notice sits beside the bar on the screen side, inside the window, with its rectangle around it', () => {
    const vertical = edge === 'left' || edge === 'right';
    const windowSize = { width: 1600, height: 900 };
    const bar: Record<DockPosition, { left: number; top: number; width: number; height: number }> = {
      top: { left: 100, top: 0, width: 1400, height: 100 },
      bottom: { left: 100, top: 800, width: 1400, height: 100 },
      left: { left: 0, top: 50, width: 100, height: 800 },
      right: { left: 1500, top: 50, width: 100, height: 800 },
    };
    const banner = { width: 300, height: 40 };
    const b = bar[edge];
    const place = noticePlacement(edge, b, banner, windowSize, 1.5);
    const expected: Record<DockPosition, { left: number; top: number }> = {
      top: { left: 650, top: 110 },
      bottom: { left: 650, top: 750 },
      left: { left: 110, top: 794 },
      right: { left: 1190, top: 794 },
    };
    expect({ left: place.left, top: place.top }).toEqual(expected[edge]);
    // Never over the bar.
    const overlaps = place.left < b.left + b.width && place.left + banner.width > b.left && place.top < b.top + b.height && place.top + banner.height > b.top;
    expect(overlaps).toBe(false);
    expect(vertical ? place.top + banner.height <= windowSize.height - 8 : place.left >= 8).toBe(true);
    expect(place.rect).toEqual([
      Math.floor((place.left - 18) * 1.5),
      Math.floor((place.top - 18) * 1.5),
      Math.ceil((place.left + banner.width + 18) * 1.5),
      Math.ceil((place.top + banner.height + 18) * 1.5),
    ]);
  });
});

describe('the move boundary', () => {
  it.each<[number, number, boolean]>([
    [MOVE_THRESHOLD_PX, 0, true],
    [0, -MOVE_THRESHOLD_PX, true],
    [MOVE_THRESHOLD_PX - 0.01, 0, false],
    [4.2, 4.3, true],
    [4.2, 4.2, false],
  ])('(%d, %d) moved: %s', (dx, dy, result) => {
    expect(moved(dx, dy)).toBe(result);
  });
});
