import { describe, expect, it } from 'vitest';
import type { DockEntry, DropSlot, LayoutVariant, Split2Orientation } from '../model';
import { win } from '../model/testing';
import { dropDividers, dropZones, guideKey, windowIndexInQuarter } from './zones';

const entry = (hwnd: number): DockEntry => win(hwnd);
const D = entry(9);
const shown = (count: number, split2: Split2Orientation = 'columns', variant: LayoutVariant = 'right') => ({
  windows: Array.from({ length: count }, (_, i) => entry(i + 1)),
  split2,
  variant,
});

/** Each zone as "slot:badge:app" with the app's handle, "-" for none. */
const compact = (count: number, hover: DropSlot, split2?: Split2Orientation, variant?: LayoutVariant) =>
  dropZones(shown(count, split2, variant), D, hover).map((z) => `${z.slot}${z.active ? '*' : ''}:${z.badge}:${z.app?.hwnd ?? '-'}`);

describe('drop zones: which zones, which badge, which app', () => {
  it.each<[string, number, DropSlot, Split2Orientation, LayoutVariant, string[]]>([
    ['no window: one zone over the whole area', 0, 'left', 'columns', 'right', ['full*:split.dropFull:9']],
    ['one window, hovering right: left and right halves', 1, 'right', 'columns', 'right', ['left:zone.left.idle:1', 'right*:zone.right.active:9']],
    ['one window, hovering top: top and bottom halves', 1, 'top', 'columns', 'right', ['top*:zone.top.active:9', 'bottom:zone.bottom.idle:1']],
    ['two, middle column: the windows as they will sit after the drop', 2, 'col-center', 'columns', 'right',
      ['col-left:zone.col.idle:1', 'col-center*:zone.col.active:9', 'col-right:zone.col.idle:2']],
    ['two, left column: the others move right', 2, 'col-left', 'columns', 'right',
      ['col-left*:zone.col.active:9', 'col-center:zone.col.idle:1', 'col-right:zone.col.idle:2']],
    ['two side by side, bottom right', 2, 'bottom-right', 'columns', 'right',
      ['top-left:zone.tl.idle:1', 'bottom-left:zone.bl.idle:1', 'top-right:zone.tr.idle:2', 'bottom-right*:zone.br.active:9']],
    ['two stacked, top left', 2, 'top-left', 'rows', 'right',
      ['top-left*:zone.tl.active:9', 'bottom-left:zone.bl.idle:2', 'top-right:zone.tr.idle:1', 'bottom-right:zone.br.idle:2']],
    ['three in columns, bottom left: the grid after the drop', 3, 'bottom-left', 'columns', 'columns',
      ['top-left:zone.tl.idle:1', 'bottom-left*:zone.bl.active:9', 'top-right:zone.tr.idle:2', 'bottom-right:zone.br.idle:3']],
    ['three "right", top right', 3, 'top-right', 'columns', 'right',
      ['top-left:zone.tl.idle:1', 'bottom-left:zone.bl.idle:1', 'top-right*:zone.tr.active:9', 'bottom-right:zone.br.idle:3']],
    ['four, top right', 4, 'top-right', 'columns', 'right',
      ['top-left:zone.tl.idle:1', 'bottom-left:zone.bl.idle:2', 'top-right*:zone.tr.active:9', 'bottom-right:zone.br.idle:4']],
  ])('%s', (_name, count, hover, split2, variant, expected) => {
    expect(compact(count, hover, split2, variant)).toEqual(expected);
  });

  it('idle halves carry their sub line and the current-app fallback; the hovered zone says it is being dragged', () => {
    const [left, right] = dropZones(shown(1), D, 'right');
    expect(left).toMatchObject({ sub: 'zone.left.sub', fallbackTitle: 'split.currentApp', rect: [0, 0, 0.5, 1] });
    expect(right).toMatchObject({ sub: 'split.dragging', rect: [0.5, 0, 0.5, 1] });
    const columns = dropZones(shown(2), D, 'col-right').map((z) => z.rect);
    expect(columns).toEqual([[0, 0, 1 / 3, 1], [1 / 3, 0, 1 / 3, 1], [2 / 3, 0, 1 - 2 / 3, 1]]);
  });
});

describe('the shown window drawn in an idle quarter', () => {
  it.each<[string, number, Split2Orientation, LayoutVariant, number[]]>([
    ['two side by side', 2, 'columns', 'right', [0, 0, 1, 1]],
    ['two stacked', 2, 'rows', 'right', [0, 1, 0, 1]],
    ['three "top"', 3, 'columns', 'top', [0, 2, 1, 2]],
    ['three "right"', 3, 'columns', 'right', [0, 0, 1, 2]],
    ['three "bottom"', 3, 'columns', 'bottom', [0, 0, 0, 2]],
    ['three "left"', 3, 'columns', 'left', [0, 1, 2, 2]],
    ['three "rows"', 3, 'columns', 'rows', [0, 1, 1, 2]],
    ['four', 4, 'columns', 'right', [0, 1, 2, 3]],
  ])('%s', (_name, count, split2, variant, expected) => {
    expect([0, 1, 2, 3].map((q) => windowIndexInQuarter(q, shown(count, split2, variant)))).toEqual(expected);
  });
});

describe('dividers and hints', () => {
  const show = (count: number, hover: DropSlot, split2: Split2Orientation = 'columns') => {
    const { dividers, hints } = dropDividers({ count, split2 }, hover);
    return [...dividers.map((d) => `${d.axis[0]}@${d.at.toFixed(3)}[${d.from}-${d.to}]`), ...hints.map((h) => `${h.edge}:${h.key}`)];
  };
  it.each<[string, number, DropSlot, Split2Orientation, string[]]>([
    ['none without a shown window', 0, 'left', 'columns', []],
    ['one window hovering top: a horizontal divider, left/right hints', 1, 'top', 'columns', ['h@0.500[0-1]', 'left:split.halfLeft', 'right:split.halfRight']],
    ['one window hovering left: a vertical divider, top/bottom hints', 1, 'left', 'columns', ['v@0.500[0-1]', 'top:split.halfTop', 'bottom:split.halfBottom']],
    ['two with a column slot: dividers at thirds', 2, 'col-center', 'columns', ['v@0.333[0-1]', 'v@0.667[0-1]']],
    ['two side by side: centre, and half-width on the hovered side only', 2, 'bottom-right', 'columns', ['v@0.500[0-1]', 'h@0.500[0.5-1]']],
    ['two stacked: across, plus a vertical in the hovered half', 2, 'bottom-left', 'rows', ['h@0.500[0-1]', 'v@0.500[0.5-1]']],
    ['three: centre and both half-width dividers', 3, 'top-left', 'columns', ['v@0.500[0-1]', 'h@0.500[0-0.5]', 'h@0.500[0.5-1]']],
  ])('%s', (_name, count, hover, split2, expected) => {
    expect(show(count, hover, split2)).toEqual(expected);
  });

  it('the guide follows the number of shown windows', () => {
    expect([0, 1, 2, 3, 4].map(guideKey)).toEqual(['split.guide0', 'split.guide1', 'split.guide2', 'split.guide3', 'split.guide4']);
  });
});
