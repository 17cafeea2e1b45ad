import { beforeEach, describe, expect, it } from 'vitest';
import type { WindowInfo } from '../native/types';
import type { DockAction } from './actions';
import { dockReducer, initialDockModel, resetSyntheticIds, shownCard, stripCards } from './index';
import { parseModel, showModel, win } from './testing';

beforeEach(() => resetSyntheticIds());

type Case = [name: string, before: string, action: DockAction, after: string];

/** Runs a table of before/after cases; "same" means the very same model object comes back. */
function table(cases: Case[]) {
  it.each(cases)('%s', (_name, before, action, after) => {
    const model = parseModel(before);
    const next = dockReducer(model, action);
    if (after === 'same') expect(next).toBe(model);
    else expect(showModel(next)).toBe(after);
  });
}

describe('initial model', () => {
  it('is empty with columns/right', () => {
    expect(showModel(initialDockModel())).toBe('view - ; strip -');
    expect(initialDockModel()).toMatchObject({ split2Orientation: 'columns', split3Variant: 'right' });
  });
});

describe('desktop sync: SYNC_LIVE_WINDOWS, PATCH_OS_WINDOWS', () => {
  const w = (hwnd: number, flags = '') => win(hwnd, { is_active: flags.includes('*'), is_minimized: flags.includes('~') });
  table([
    ['fresh model: the preferred window is shown, the others become cards',
      'view - ; strip -', { type: 'SYNC_LIVE_WINDOWS', winList: [w(1, '~'), w(2, '*'), w(3)], forceReset: true, savedLayout: null, keepSlotForTiled: true },
      'view 2* ; strip 1~ 3'],
    ['duplicates are dropped, the first kept',
      'view - ; strip -', { type: 'SYNC_LIVE_WINDOWS', winList: [w(1), w(2), w(1, '*')], forceReset: false, savedLayout: null, keepSlotForTiled: false },
      'view 1 ; strip 2'],
    ['forced reset without saved entries drops aloneSlot, source and flash',
      'view 5 ; strip 6 ; alone 5@0 ; source 0 ; flash g5 o6', { type: 'SYNC_LIVE_WINDOWS', winList: [w(5), w(6)], forceReset: true, savedLayout: { entries: [], shownIndex: null }, keepSlotForTiled: true },
      'view 5 ; strip 6'],
    ['an empty list empties both lists and resets the layout only',
      'view 1+2 s2=rows v=top ; strip 3 ; alone -1@0[1+2]', { type: 'SYNC_LIVE_WINDOWS', winList: [], forceReset: false, savedLayout: null, keepSlotForTiled: true },
      'view - ; strip - ; alone -1@0[1+2]'],
    ['ordinary refresh: closed windows leave, a group of one becomes that window, new windows are appended',
      'view 1+2 ; strip 3 G-1(4+5) 6', { type: 'SYNC_LIVE_WINDOWS', winList: [w(7), w(6), w(4), w(2)], forceReset: false, savedLayout: null, keepSlotForTiled: false },
      'view 2 ; strip 4 6 7'],
    ['ordinary refresh: with no shown window left the preferred one is shown',
      'view 1 ; strip 2 3', { type: 'SYNC_LIVE_WINDOWS', winList: [w(2), w(3, '*')], forceReset: false, savedLayout: null, keepSlotForTiled: false },
      'view 3* ; strip 2'],
    ['PATCH: dead windows and members leave, live new windows are appended once',
      'view 1 ; strip 2 G-1(3+4+5) 6', { type: 'PATCH_OS_WINDOWS', liveHwnds: [2, 3, 5, 6, 7, 8], addedItems: [w(7), w(2), w(7), w(-5)] },
      'view 1 ; strip 2 G-1(3+5) 6 7'],
    ['PATCH listing a shown window as not live leaves it shown',
      'view 1 ; strip 2', { type: 'PATCH_OS_WINDOWS', liveHwnds: [2], addedItems: [] }, 'same'],
    ['PATCH that changes nothing returns the same model',
      'view 1 ; strip 2 G-1(3+4)', { type: 'PATCH_OS_WINDOWS', liveHwnds: [1, 2, 3, 4], addedItems: [w(2)] }, 'same'],
  ]);

  it('REFRESH_WINDOW_METADATA merges live data, keeping old pictures and the shown is_active', () => {
    const model = parseModel('view 1* ; strip G-1(2+3)');
    model.tiledWindows[0]!.thumbnail_base64 = 'data:image/jpeg;base64,OLD';
    const next = dockReducer(model, {
      type: 'REFRESH_WINDOW_METADATA',
      items: [win(1, { title: 'New', is_active: false }), win(3, { is_minimized: true, is_active: true, icon_base64: 'data:image/png;base64,I' })],
    });
    expect(next.tiledWindows[0]).toMatchObject({ title: 'New', is_active: true, thumbnail_base64: 'data:image/jpeg;base64,OLD' });
    expect(next.dockWindows[0]!.group_items![1]).toMatchObject({ is_minimized: true, is_active: false, icon_base64: 'data:image/png;base64,I' });
    expect(dockReducer(next, { type: 'REFRESH_WINDOW_METADATA', items: [win(9)] })).toBe(next);
  });
});

describe('restore after a restart with new handles', () => {
  const program = (hwnd: number, name: string, flags: Partial<WindowInfo> = {}) =>
    win(hwnd, { process_name: `${name}.exe`, exe_path: `C:\\Apps\\${name}.exe`, title: `${name} ${hwnd}`, ...flags });
  const key = (name: string) => `c:\\apps\\${name}.exe`;
  const saved = {
    entries: [
      { app: { hwnd: 11, key: key('notes') } },
      { group: [{ hwnd: 12, key: key('code') }, { hwnd: 13, key: key('code') }, { hwnd: 14, key: key('term') }], split2: 'rows', variant: 'left' },
      { app: { hwnd: 15, key: key('mail') } },
    ],
    shownIndex: 1,
  };
  const live = [program(101, 'code'), program(102, 'term'), program(103, 'code'), program(104, 'notes'), program(105, 'code'), program(106, 'other')];

  it('rebuilds the groups by app key; two saved windows of one program take its first two live windows', () => {
    const next = dockReducer(initialDockModel(), { type: 'SYNC_LIVE_WINDOWS', winList: live, forceReset: true, savedLayout: saved, keepSlotForTiled: true });
    expect(showModel(next)).toBe('view 101+103+102 s2=rows v=left ; strip 104 105 106 ; alone -1001@1[101+103+102] ; source 1');
    expect(showModel({ ...next, dockWindows: stripCards(next) })).toContain('strip 104 G-1001(101+103+102,s2=rows,v=left) 105 106');
  });

  it('without keepSlotForTiled ("replace" mode) no aloneSlot is set', () => {
    const next = dockReducer(initialDockModel(), { type: 'SYNC_LIVE_WINDOWS', winList: live, forceReset: true, savedLayout: saved, keepSlotForTiled: false });
    expect(showModel(next)).toBe('view 101+103+102 s2=rows v=left ; strip 104 105 106 ; source 1');
  });

  it('with no shown index the preferred live window is shown from its single card', () => {
    const next = dockReducer(initialDockModel(), {
      type: 'SYNC_LIVE_WINDOWS',
      winList: [program(201, 'notes'), program(202, 'code', { is_active: true })],
      forceReset: true,
      savedLayout: { entries: [{ app: { hwnd: 1, key: key('notes') } }, { app: { hwnd: 2, key: key('code') } }], shownIndex: null },
      keepSlotForTiled: true,
    });
    expect(showModel(next)).toBe('view 202* ; strip 201 ; alone 202@1 ; source 1');
  });
});

describe('click modes', () => {
  table([
    ['alone: the clicked card is shown and stays drawn at its place',
      'view - ; strip 1 2 3', { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: 2 }, 'view 2 ; strip 1 3 ; alone 2@1'],
    ['alone: clicking the shown card again changes nothing (it is not among the cards)',
      'view 2 ; strip 1 3 ; alone 2@1', { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: 2 }, 'same'],
    ['alone: MINIMIZE_ALONE puts the card back at the same place',
      'view 2 ; strip 1 3 ; alone 2@1', { type: 'MINIMIZE_ALONE' }, 'view - ; strip 1 2~ 3'],
    ['alone: MINIMIZE_ALONE with no shown card changes nothing',
      'view 4 ; strip 1', { type: 'MINIMIZE_ALONE' }, 'same'],
    ['alone: another card replaces the shown one, which goes back first',
      'view 2 ; strip 1 3 ; alone 2@1', { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: 3 }, 'view 3 ; strip 1 2~ ; alone 3@2'],
    ['alone: a view that was not a card goes to the front as a group card',
      'view 4+5 ; strip 1 2', { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: 2 }, 'view 2 ; strip G-1001(4~+5~) 1 ; alone 2@2'],
    ['alone: a group card shows its members with its layout',
      'view - ; strip 1 G-1(2+3+5,v=left) 4', { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: -1 }, 'view 2+3+5 v=left ; strip 1 4 ; alone -1@1[2+3+5]'],
    ['alone: putting a shown group back keeps its identifier and layout',
      'view 2+3 s2=rows ; strip 1 4 ; alone -1@1[2+3]', { type: 'MINIMIZE_ALONE' }, 'view - s2=rows ; strip 1 G-1(2~+3~,s2=rows) 4'],
    ['alone: an unknown handle changes nothing',
      'view - ; strip 1', { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: 7 }, 'same'],
    ['replace: clicking B while A is shown leaves A at B\'s place',
      'view 1 ; strip 2 3 4', { type: 'SELECT_DOCK_ITEM', clickedHwnd: 3 }, 'view 3 ; strip 2 1 4 ; source 1'],
    ['replace: with nothing shown the clicked card just leaves',
      'view - ; strip 1 2', { type: 'SELECT_DOCK_ITEM', clickedHwnd: 2 }, 'view 2 ; strip 1 ; source 1'],
    ['replace: a single card while two are shown: they become a group card at its place',
      'view 1+2 ; strip 3 4', { type: 'SELECT_DOCK_ITEM', clickedHwnd: 4 }, 'view 4 ; strip 3 G-1001(1+2) ; source 1'],
    ['replace: a group card shows its members; the previous view becomes a group with the current layout',
      'view 1+2 s2=rows ; strip 3 G-1(4~+5+6,v=top)', { type: 'SELECT_DOCK_ITEM', clickedHwnd: -1 }, 'view 4+5+6 v=top ; strip 3 G-1001(1+2,s2=rows) ; source 1'],
    ['COLLAPSE_ALL: everything back into the strip, minimised and inactive',
      'view 2 ; strip 1* 3 ; alone 2@1', { type: 'COLLAPSE_ALL' }, 'view - ; strip 1~ 2~ 3~'],
    ['COLLAPSE_ALL: a loose view goes to the front as a group card',
      'view 4+5 v=top ; strip 1', { type: 'COLLAPSE_ALL' }, 'view - ; strip G-1001(4~+5~,v=top) 1~'],
  ]);
});

describe('grouping and ungrouping', () => {
  table([
    ['GROUP_CARDS takes windows in the order the cards are named, at the lowest position',
      'view - ; strip 1 2 3 4', { type: 'GROUP_CARDS', cardHwnds: [3, 1] }, 'view - ; strip G-1001(3+1) 2 4'],
    ['GROUP_CARDS remaps aloneSlot past the merged cards',
      'view 9 ; strip 1 2 3 4 5 ; alone 9@4', { type: 'GROUP_CARDS', cardHwnds: [2, 4, 77] }, 'view 9 ; strip 1 G-1001(2+4) 3 5 ; alone 9@3'],
    ['GROUP_CARDS of a two- and a three-window group does nothing (five windows)',
      'view - ; strip G-1(1+2) G-2(3+4+5)', { type: 'GROUP_CARDS', cardHwnds: [-1, -2] }, 'same'],
    ['GROUP_CARDS naming a card and itself does nothing (one position)',
      'view - ; strip 1 2', { type: 'GROUP_CARDS', cardHwnds: [1, 1] }, 'same'],
    ['UNGROUP_DOCK_ITEM puts the members in place and flashes them',
      'view 9 ; strip 1 G-1(2+3+4) 5 ; alone 9@2 ; source 2', { type: 'UNGROUP_DOCK_ITEM', groupHwnd: -1 }, 'view 9 ; strip 1 2 3 4 5 ; alone 9@4 ; source 4 ; flash g2 o3+4'],
    ['EXTRACT_FROM_GROUP: the window, then the rest (variant "right" for two)',
      'view - ; strip 1 G-1(2+3+4,v=left) 5', { type: 'EXTRACT_FROM_GROUP', hwnd: 3 }, 'view - ; strip 1 3 G-1(2+4) 5'],
    ['EXTRACT_FROM_GROUP keeps the variant when three remain',
      'view - ; strip G-1(1+2+3+4,v=columns)', { type: 'EXTRACT_FROM_GROUP', hwnd: 1 }, 'view - ; strip 1 G-1(2+3+4,v=columns)'],
    ['EXTRACT_FROM_GROUP of a pair leaves two single cards and moves the anchor',
      'view 9 ; strip G-1(1+2) 3 ; source 1', { type: 'EXTRACT_FROM_GROUP', hwnd: 2 }, 'view 9 ; strip 2 1 3 ; source 2'],
    ['UNGROUP_SHOWN keeps the first window shown, the others become cards after it',
      'view 2+3+4 v=top ; strip 1 5 ; alone -1@1[2+3+4]', { type: 'UNGROUP_SHOWN' }, 'view 2 ; strip 1 3~ 4~ 5 ; alone 2@1 ; flash g2 o3+4'],
    ['UNGROUP_SHOWN for a single shown window does nothing',
      'view 2 ; strip 1 ; alone 2@1', { type: 'UNGROUP_SHOWN' }, 'same'],
    ['TOGGLE_SPLIT2_ORIENTATION on the shown pair',
      'view 1+2 ; strip 3 ; alone -1@0[1+2]', { type: 'TOGGLE_SPLIT2_ORIENTATION', hwnd: -1 }, 'view 1+2 s2=rows ; strip 3 ; alone -1@0[1+2]'],
    ['TOGGLE_SPLIT2_ORIENTATION on a pair in the strip',
      'view - ; strip G-1(1+2,s2=rows)', { type: 'TOGGLE_SPLIT2_ORIENTATION', hwnd: -1 }, 'view - ; strip G-1(1+2)'],
    ['TOGGLE_SPLIT2_ORIENTATION on a group of three does nothing',
      'view - ; strip G-1(1+2+3)', { type: 'TOGGLE_SPLIT2_ORIENTATION', hwnd: -1 }, 'same'],
    ['SET_VIEW_LAYOUT rotate on a shown "right" view: left → top right → bottom right → left',
      'view 1+2+3 ; strip - ; alone -1@0[1+2+3]', { type: 'SET_VIEW_LAYOUT', hwnd: -1, rotate: true }, 'view 3+1+2 ; strip - ; alone -1@0[3+1+2]'],
    ['SET_VIEW_LAYOUT rotate on a grid goes clockwise (slots 1, 3, 4, 2)',
      'view 1+2+3+4 ; strip - ; alone -1@0[1+2+3+4]', { type: 'SET_VIEW_LAYOUT', hwnd: -1, rotate: true }, 'view 2+4+1+3 ; strip - ; alone -1@0[2+4+1+3]'],
    ['SET_VIEW_LAYOUT on a group card: new variant, rotated with it',
      'view - ; strip G-1(1+2+3+4)', { type: 'SET_VIEW_LAYOUT', hwnd: -1, variant: 'columns', rotate: true }, 'view - ; strip G-1(4+1+2+3,v=columns)'],
  ]);

  it('a group reduced to one member becomes an ordinary card with the window\'s own title', () => {
    const next = dockReducer(parseModel('view 1 ; strip G-1(2+3)'), { type: 'DROP_WINDOWS', hwnds: [3] });
    expect(next.dockWindows).toEqual([expect.objectContaining({ hwnd: 2, title: 'App2 main window', process_name: 'app2.exe' })]);
    expect(next.dockWindows[0]!.is_group).toBeUndefined();
  });

  it('group cards carry the card.groupTitle text and the "N Apps Group" process name', () => {
    const next = dockReducer(parseModel('view - ; strip 1 2 3'), { type: 'GROUP_CARDS', cardHwnds: [1, 2, 3] });
    expect(next.dockWindows[0]).toMatchObject({
      hwnd: -1001,
      title: 'Group of 3 apps (App1, App2, App3)',
      process_name: '3 Apps Group',
      is_group: true,
      is_minimized: true,
      is_active: false,
    });
    const smaller = dockReducer(next, { type: 'DROP_WINDOWS', hwnds: [3] });
    expect(smaller.dockWindows[0]).toMatchObject({ hwnd: -1001, title: 'Group of 2 apps (App1, App2)', process_name: '2 Apps Group' });
  });
});

describe('drops onto views of 0 to 4 windows (DROP_TO_SPLIT)', () => {
  const drop = (draggedHwnd: number, dropSlot: Extract<DockAction, { type: 'DROP_TO_SPLIT' }>['dropSlot']): DockAction =>
    ({ type: 'DROP_TO_SPLIT', draggedHwnd, dropSlot });
  table([
    ['0 shown: the window alone', 'view - ; strip 1 2', drop(2, 'left'), 'view 2 ; strip 1 ; source 1'],
    ['1 shown, top: stacked above', 'view 1 ; strip 2 3', drop(3, 'top'), 'view 3+1 s2=rows ; strip 2 ; source 1'],
    ['1 shown, bottom: stacked below', 'view 1 ; strip 2 3', drop(3, 'bottom'), 'view 1+3 s2=rows ; strip 2 ; source 1'],
    ['1 shown, left: side by side, first', 'view 1 s2=rows ; strip 2 3', drop(3, 'left'), 'view 3+1 ; strip 2 ; source 1'],
    ['1 shown, right: side by side, second', 'view 1 ; strip 2~ 3', drop(2, 'right'), 'view 1+2 ; strip 3 ; source 0'],
    ['2 side by side, bottom right: variant "right"', 'view 1+2 v=top ; strip 3', drop(3, 'bottom-right'), 'view 1+2+3 ; strip - ; source 0'],
    ['2 side by side, top left: variant "left"', 'view 1+2 ; strip 3', drop(3, 'top-left'), 'view 3+1+2 v=left ; strip - ; source 0'],
    ['2 stacked, top left: variant "top"', 'view 1+2 s2=rows ; strip 3', drop(3, 'top-left'), 'view 3+1+2 s2=rows v=top ; strip - ; source 0'],
    ['2 stacked, bottom right: variant "bottom"', 'view 1+2 s2=rows ; strip 3', drop(3, 'bottom-right'), 'view 1+2+3 s2=rows v=bottom ; strip - ; source 0'],
    ['2 shown, ultrawide middle column: three columns', 'view 1+2 ; strip 3', drop(3, 'col-center'), 'view 1+3+2 v=columns ; strip - ; source 0'],
    ['3 in columns, bottom left: the grid with the first window top left', 'view 1+2+3 v=columns ; strip 4', drop(4, 'bottom-left'), 'view 1+4+2+3 ; strip - ; source 0'],
    ['3 "right", bottom right', 'view 1+2+3 ; strip 4', drop(4, 'bottom-right'), 'view 1+4+2+3 ; strip - ; source 0'],
    ['3 "top", top right', 'view 1+2+3 v=top ; strip 4', drop(4, 'top-right'), 'view 1+3+2+4 ; strip - ; source 0'],
    ['3 "bottom", bottom left', 'view 1+2+3 v=bottom ; strip 4', drop(4, 'bottom-left'), 'view 4+2+1+3 ; strip - ; source 0'],
    ['4 shown, top right: the displaced window takes the dragged card\'s place',
      'view 1+2+3+4 ; strip 5 6 ; source 1', drop(6, 'top-right'), 'view 1+2+6+4 ; strip 5 3 ; source 1'],
    ['a shown single card becomes a new shown group card',
      'view 1 ; strip 2 3 ; alone 1@1', drop(2, 'right'), 'view 1+2 ; strip 3 ; alone -1001@0[1+2] ; source 0'],
    ['a group card cannot be dropped', 'view 1 ; strip G-1(2+3)', drop(-1, 'left'), 'same'],
    ['an unknown handle changes nothing', 'view 1 ; strip 2', drop(9, 'left'), 'same'],
  ]);
});

describe('minimise, close, remove, add (removal table applied)', () => {
  table([
    ['MINIMIZE_TILED top left of a grid: three windows "right", the window first in the strip',
      'view 1+2+3+4 ; strip 5', { type: 'MINIMIZE_TILED', hwnd: 1 }, 'view 2+3+4 ; strip 1~ 5'],
    ['MINIMIZE_TILED in a shown group card: the window goes to the group\'s place',
      'view 1+2+3+4 ; strip 5 6 ; alone -1@1[1+2+3+4]', { type: 'MINIMIZE_TILED', hwnd: 1 }, 'view 2+3+4 ; strip 5 1~ 6 ; alone -1@1[2+3+4]'],
    ['MINIMIZE_TILED leaving one window of a shown pair: aloneSlot follows that window',
      'view 1+2 ; strip 5 ; alone -1@1[1+2]', { type: 'MINIMIZE_TILED', hwnd: 1 }, 'view 2 ; strip 5 1~ ; alone 2@1'],
    ['MINIMIZE_TILED of the single shown card puts it back',
      'view 2 ; strip 1 3 ; alone 2@1', { type: 'MINIMIZE_TILED', hwnd: 2 }, 'view - ; strip 1 2~ 3'],
    ['MINIMIZE_TILED of a window that is not shown changes nothing',
      'view 2 ; strip 1', { type: 'MINIMIZE_TILED', hwnd: 1 }, 'same'],
    ['CLOSE_TILED slot 3 of "left": two stacked, aloneSlot follows',
      'view 1+2+3 v=left ; strip 4 ; alone -1@0[1+2+3]', { type: 'CLOSE_TILED', hwnd: 3 }, 'view 1+2 s2=rows v=left ; strip 4 ; alone -1@0[1+2]'],
    ['REMOVE_WINDOW of a single card', 'view 1 ; strip 2 G-1(3+4)', { type: 'REMOVE_WINDOW', hwnd: 2 }, 'view 1 ; strip G-1(3+4)'],
    ['REMOVE_WINDOW does not touch group members', 'view 1 ; strip G-1(3+4)', { type: 'REMOVE_WINDOW', hwnd: 3 }, 'same'],
    ['DROP_WINDOWS from the view, the cards and the groups',
      'view 1+2 ; strip 3 G-1(4+5+6)', { type: 'DROP_WINDOWS', hwnds: [2, 3, 5] }, 'view 1 ; strip G-1(4+6)'],
    ['ADD_TO_VIEW with one shown: side by side', 'view 1 s2=rows ; strip 2 3', { type: 'ADD_TO_VIEW', item: parseModel('strip 3').dockWindows[0]! }, 'view 1+3 ; strip 2'],
    ['ADD_TO_VIEW with four shown does nothing', 'view 1+2+3+4 ; strip 5', { type: 'ADD_TO_VIEW', item: parseModel('strip 5').dockWindows[0]! }, 'same'],
    ['ADD_TO_VIEW of a shown single card makes a new shown group card',
      'view 1 ; strip 2 3 ; alone 1@1', { type: 'ADD_TO_VIEW', item: parseModel('strip 2').dockWindows[0]! }, 'view 1+2 ; strip 3 ; alone -1001@0[1+2]'],
    ['ADD_TO_VIEW of a group member',
      'view 1+2 v=top ; strip G-1(3+4+5)', { type: 'ADD_TO_VIEW', item: parseModel('strip 4').dockWindows[0]! }, 'view 1+2+4 ; strip G-1(3+5)'],
    ['ADD_DOCK_WINDOW appends a new window', 'view 1 ; strip G-1(2+3)', { type: 'ADD_DOCK_WINDOW', item: parseModel('strip 4*').dockWindows[0]! }, 'view 1 ; strip G-1(2+3) 4'],
    ['ADD_DOCK_WINDOW ignores a group member', 'view 1 ; strip G-1(2+3)', { type: 'ADD_DOCK_WINDOW', item: parseModel('strip 3').dockWindows[0]! }, 'same'],
  ]);
});

describe('detach and restore', () => {
  table([
    ['FULLSCREEN_DETACH_TILED: the others form a card at the group\'s place',
      'view 1+2+3 ; strip 4 5 ; alone -1@1[1+2+3]', { type: 'FULLSCREEN_DETACH_TILED', hwnd: 2 }, 'view 2* ; strip 4 G-1001(1~+3~) 5 ; alone 2@1 ; source 1 ; flash g2 o-1001'],
    ['FULLSCREEN_DETACH_TILED of a pair: the other window at tiledSourceIndex (capped)',
      'view 1+2 ; strip 4 ; source 3', { type: 'FULLSCREEN_DETACH_TILED', hwnd: 1 }, 'view 1* ; strip 4 2~ ; alone 1@1 ; source 1 ; flash g1 o2'],
    ['FULLSCREEN_DETACH_TILED with one window shown does nothing',
      'view 1 ; strip 4', { type: 'FULLSCREEN_DETACH_TILED', hwnd: 1 }, 'same'],
    ['RESTORE_TILED_LAYOUT: the card holding the restored windows is replaced; its other members follow',
      'view 3 ; strip 4 G-1(1+2+5)', { type: 'RESTORE_TILED_LAYOUT', tiledWindows: parseModel('view 1+2').tiledWindows, split2Orientation: 'rows', split3Variant: 'right' },
      'view 1+2 s2=rows ; strip 4 3 5'],
    ['RESTORE_TILED_LAYOUT with no card holding them: the new card goes to the front',
      'view 3+6 ; strip 4', { type: 'RESTORE_TILED_LAYOUT', tiledWindows: parseModel('view 1+2').tiledWindows, split2Orientation: 'columns', split3Variant: 'right' },
      'view 1+2 ; strip G-1001(3+6) 4'],
  ]);
});

describe('reorder and move', () => {
  table([
    ['REORDER_DOCK: unnamed cards keep their order after the named ones',
      'view - ; strip 1 2 3 4', { type: 'REORDER_DOCK', orderedHwnds: [3, 99, 1] }, 'view - ; strip 3 1 2 4'],
    ['REORDER_DOCK with the shown card: its place is the number of cards named before it',
      'view 9 ; strip 1 2 3 ; alone 9@0', { type: 'REORDER_DOCK', orderedHwnds: [2, 9, 1, 3] }, 'view 9 ; strip 2 1 3 ; alone 9@1'],
    ['MOVE_AFTER_VIEW: just after the shown card',
      'view 9 ; strip 1 2 3 4 ; alone 9@1', { type: 'MOVE_AFTER_VIEW', hwnd: 4, offset: 0 }, 'view 9 ; strip 1 4 2 3 ; alone 9@1'],
    ['MOVE_AFTER_VIEW from before the anchor, with an offset',
      'view 9 ; strip 1 2 3 ; source 2', { type: 'MOVE_AFTER_VIEW', hwnd: 1, offset: 1 }, 'view 9 ; strip 2 3 1 ; source 1'],
    ['MOVE_AFTER_VIEW without an anchor does nothing',
      'view 9 ; strip 1 2', { type: 'MOVE_AFTER_VIEW', hwnd: 2, offset: 0 }, 'same'],
  ]);

  it('UPDATE_THUMBNAILS reaches shown windows, cards and members; an empty map changes nothing', () => {
    const model = parseModel('view 1 ; strip 2 G-1(3+4)');
    const next = dockReducer(model, { type: 'UPDATE_THUMBNAILS', thumbnails: { '1': 'T1', '4': 'T4', '9': 'T9' } });
    expect(next.tiledWindows[0]!.thumbnail_base64).toBe('T1');
    expect(next.dockWindows[1]!.group_items!.map((m) => m.thumbnail_base64)).toEqual([null, 'T4']);
    expect(dockReducer(next, { type: 'UPDATE_THUMBNAILS', thumbnails: {} })).toBe(next);
  });
});

describe('shown card and strip as drawn', () => {
  it('draws a matching group card at its place with the current layout', () => {
    const model = parseModel('view 2+3 s2=rows ; strip 1 4 ; alone -1@1[2+3]');
    expect(shownCard(model)).toMatchObject({ hwnd: -1, is_group: true, group_split2_orientation: 'rows' });
    expect(stripCards(model).map((c) => c.hwnd)).toEqual([1, -1, 4]);
  });

  it('has no shown card when aloneSlot does not match the view', () => {
    const model = parseModel('view 2+3 ; strip 1 ; alone -1@1[2+5]');
    expect(shownCard(model)).toBeNull();
    expect(stripCards(model).map((c) => c.hwnd)).toEqual([1]);
  });
});

describe('group card titles', () => {
  it('follow a language change: the shown title is rebuilt in the current language', async () => {
    const { setLanguage } = await import('../i18n');
    const { cardTitle } = await import('./index');
    const model = parseModel('view - ; strip G-1(1+2)');
    const group = model.dockWindows[0]!;
    expect(cardTitle(group)).toBe('Group of 2 apps (App1, App2)');
    setLanguage('es');
    try {
      expect(cardTitle(group)).toBe('Grupo de 2 apps (App1, App2)');
      expect(cardTitle(model.dockWindows[0]!.group_items![0]!)).toBe('App1 main window');
    } finally {
      setLanguage('en');
    }
  });
});
