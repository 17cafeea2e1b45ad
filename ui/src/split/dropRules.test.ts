// Where a dropped window goes: every row of the placement rules, on views of 0 to 4 windows.
import { beforeEach, describe, expect, it } from 'vitest';
import { dockReducer, resetSyntheticIds, type DropSlot } from '../model';
import { parseModel, showModel } from '../model/testing';

beforeEach(() => resetSyntheticIds());

/** The view after dropping card 9 on `slot`; the strip starts as "9" and ends empty. */
function dropped(view: string, slot: DropSlot): string {
  const next = dockReducer(parseModel(`view ${view} ; strip 9`), { type: 'DROP_TO_SPLIT', draggedHwnd: 9, dropSlot: slot });
  return showModel(next).replace(/ ; strip - ; source 0$/, '').replace(/^view /, '');
}

describe('drop placement rules', () => {
  it.each<[string, string, DropSlot, string]>([
    ['nothing shown, any slot', '-', 'bottom-right', '9'],
    ['one shown, top: stacked above', '1', 'top', '9+1 s2=rows'],
    ['one shown, bottom: stacked below', '1', 'bottom', '1+9 s2=rows'],
    ['one shown, left: side by side first', '1 s2=rows', 'left', '9+1'],
    ['one shown, right: side by side second', '1 s2=rows', 'right', '1+9'],
    ['two, left column', '1+2', 'col-left', '9+1+2 v=columns'],
    ['two, middle column', '1+2', 'col-center', '1+9+2 v=columns'],
    ['two, right column', '1+2 s2=rows', 'col-right', '1+2+9 s2=rows v=columns'],
    ['two stacked, top left', '1+2 s2=rows', 'top-left', '9+1+2 s2=rows v=top'],
    ['two stacked, top right', '1+2 s2=rows', 'top-right', '1+9+2 s2=rows v=top'],
    ['two stacked, bottom left', '1+2 s2=rows', 'bottom-left', '1+9+2 s2=rows v=bottom'],
    ['two stacked, bottom right', '1+2 s2=rows', 'bottom-right', '1+2+9 s2=rows v=bottom'],
    ['two side by side, top left', '1+2', 'top-left', '9+1+2 v=left'],
    ['two side by side, bottom left', '1+2', 'bottom-left', '1+9+2 v=left'],
    ['two side by side, top right', '1+2', 'top-right', '1+9+2'],
    ['two side by side, bottom right (ultrawide off): the dropped window bottom right', '1+2 v=top', 'bottom-right', '1+2+9'],
    ['three columns, top left', '1+2+3 v=columns', 'top-left', '9+1+2+3'],
    ['three columns, bottom left: dragged bottom left, the first window top left', '1+2+3 v=columns', 'bottom-left', '1+9+2+3'],
    ['three columns, top right', '1+2+3 v=columns', 'top-right', '1+2+9+3'],
    ['three columns, bottom right', '1+2+3 v=columns', 'bottom-right', '1+2+3+9'],
    ['three "left", top side', '1+2+3 v=left', 'top-right', '1+2+9+3'],
    ['three "left", bottom', '1+2+3 v=left', 'bottom-left', '1+2+3+9'],
    ['three "right", top side', '1+2+3', 'top-left', '9+1+2+3'],
    ['three "right", bottom', '1+2+3', 'bottom-right', '1+9+2+3'],
    ['three "top", left side', '1+2+3 v=top', 'bottom-left', '1+9+2+3'],
    ['three "top", right', '1+2+3 v=top', 'top-right', '1+3+2+9'],
    ['three "bottom", left side', '1+2+3 v=bottom', 'top-left', '9+2+1+3'],
    ['three "bottom", right', '1+2+3 v=bottom', 'bottom-right', '1+2+9+3'],
    ['three "rows", left side', '1+2+3 v=rows', 'bottom-left', '9+2+1+3'],
    ['three "rows", right', '1+2+3 v=rows', 'top-right', '1+2+9+3'],
  ])('%s', (_name, view, slot, expected) => {
    expect(dropped(view, slot)).toBe(expected);
  });

  it.each<[DropSlot, string]>([
    ['top-left', 'view 9+2+3+4 v=columns ; strip 1 ; source 0'],
    ['bottom-left', 'view 1+9+3+4 v=columns ; strip 2 ; source 0'],
    ['top-right', 'view 1+2+9+4 v=columns ; strip 3 ; source 0'],
    ['bottom-right', 'view 1+2+3+9 v=columns ; strip 4 ; source 0'],
  ])("four shown, %s: the window there is displaced into the strip at the dragged card's place, the layout unchanged", (slot, expected) => {
    const next = dockReducer(parseModel('view 1+2+3+4 v=columns ; strip 9'), { type: 'DROP_TO_SPLIT', draggedHwnd: 9, dropSlot: slot });
    expect(showModel(next)).toBe(expected);
  });
});
