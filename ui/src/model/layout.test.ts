import { beforeEach, describe, expect, it } from 'vitest';
import { dockReducer, initialDockModel, removeFromShown, resetSyntheticIds, restoreLayout, rotateOrder, saveLayout } from './index';
import { parseModel, showModel, win } from './testing';
import type { LayoutVariant, Split2Orientation } from './types';

beforeEach(() => resetSyntheticIds());

describe('removal table', () => {
  const rows: Array<[shown: number, variant: string, removed: number, remaining: string, split2: Split2Orientation, after: LayoutVariant]> = [
    [4, 'columns', 2, '1+3+4', 'columns', 'columns'],
    [4, 'rows', 1, '2+3+4', 'columns', 'rows'],
    [4, 'right', 1, '2+3+4', 'columns', 'right'],
    [4, 'right', 2, '1+3+4', 'columns', 'right'],
    [4, 'right', 3, '1+2+4', 'columns', 'left'],
    [4, 'top', 4, '1+2+3', 'columns', 'left'],
    [3, 'columns', 2, '1+3', 'columns', 'right'],
    [3, 'rows', 3, '1+2', 'rows', 'right'],
    [3, 'right', 1, '2+3', 'rows', 'right'],
    [3, 'right', 3, '1+2', 'columns', 'right'],
    [3, 'left', 3, '1+2', 'rows', 'left'],
    [3, 'left', 1, '2+3', 'columns', 'left'],
    [3, 'top', 3, '1+2', 'columns', 'top'],
    [3, 'top', 2, '1+3', 'rows', 'top'],
    [3, 'bottom', 1, '2+3', 'columns', 'bottom'],
    [3, 'bottom', 2, '1+3', 'rows', 'bottom'],
    [2, 'top', 1, '2', 'columns', 'right'],
    [1, 'left', 1, '-', 'columns', 'right'],
  ];
  it.each(rows)('%i shown, %s, remove slot %i → %s %s/%s', (n, variant, removed, remaining, split2, after) => {
    const windows = Array.from({ length: n }, (_, i) => win(i + 1));
    const result = removeFromShown({ windows, split2: 'rows', variant: variant as LayoutVariant }, removed);
    expect(result && [result.windows.map((w) => w.hwnd).join('+') || '-', result.split2, result.variant]).toEqual([remaining, split2, after]);
  });

  it('a window that is not shown leaves the list unchanged (null)', () => {
    expect(removeFromShown({ windows: [win(1)], split2: 'columns', variant: 'right' }, 9)).toBeNull();
  });
});

describe('rotate order', () => {
  it.each([
    [[1, 2, 3, 4], 'right', [2, 4, 1, 3]],
    [[1, 2, 3, 4], 'columns', [4, 1, 2, 3]],
    [[1, 2, 3], 'right', [3, 1, 2]],
    [[1, 2], 'right', [2, 1]],
  ] as const)('%j in %s → %j', (order, variant, expected) => {
    expect(rotateOrder([...order], variant)).toEqual(expected);
  });
});

describe('saving the layout', () => {
  it('writes the strip as drawn, with the shown group card at its place', () => {
    expect(saveLayout(parseModel('view 2+3 s2=rows ; strip 1 4 ; alone -1@1[2+3]'))).toEqual({
      entries: [
        { app: { hwnd: 1, key: 'c:\\apps\\app1.exe' } },
        { group: [{ hwnd: 2, key: 'c:\\apps\\app2.exe' }, { hwnd: 3, key: 'c:\\apps\\app3.exe' }], split2: 'rows', variant: 'right' },
        { app: { hwnd: 4, key: 'c:\\apps\\app4.exe' } },
      ],
      shownIndex: 1,
    });
  });

  it('inserts a loose view at tiledSourceIndex (capped) and points shownIndex at it', () => {
    const saved = saveLayout(parseModel('view 2 ; strip 1 4 ; source 5'));
    expect(saved.entries.map((e) => ('app' in e ? e.app.hwnd : 'group'))).toEqual([1, 4, 2]);
    expect(saved.shownIndex).toBe(2);
  });

  it('has no shown index when nothing is shown', () => {
    expect(saveLayout(parseModel('view - ; strip 1 G-5(2+3,v=top)'))).toEqual({
      entries: [
        { app: { hwnd: 1, key: 'c:\\apps\\app1.exe' } },
        { group: [{ hwnd: 2, key: 'c:\\apps\\app2.exe' }, { hwnd: 3, key: 'c:\\apps\\app3.exe' }], split2: 'columns', variant: 'top' },
      ],
      shownIndex: null,
    });
  });
});

describe('restoring the layout', () => {
  const app = (hwnd: number, name: string) => win(hwnd, { exe_path: `C:\\${name}.exe`, process_name: `${name}.exe` });
  const ref = (hwnd: number, name: string) => ({ hwnd, key: `c:\\${name}.exe` });
  const cards = (result: ReturnType<typeof restoreLayout>) =>
    showModel({ ...parseModel(''), dockWindows: result.cards }).replace('view - ; strip ', '');

  it('an exact handle match wins; a reference never takes a window another one matches exactly', () => {
    const live = [app(7, 'code'), app(9, 'code')];
    const result = restoreLayout(live, { entries: [{ app: ref(1, 'code') }, { app: ref(7, 'code') }], shownIndex: null });
    expect(cards(result)).toBe('9 7');
  });

  it('a reference with an empty key matches any window with its handle', () => {
    const result = restoreLayout([app(7, 'code')], { entries: [{ app: { hwnd: 7, key: '' } }], shownIndex: 0 });
    expect([cards(result), result.shownIndex]).toEqual(['7', 0]);
  });

  it('a group with one found member yields that window; untaken windows are appended; shownIndex follows', () => {
    const live = [app(1, 'a'), app(2, 'b'), app(3, 'c')];
    const result = restoreLayout(live, {
      entries: [{ app: ref(50, 'gone') }, { group: [ref(60, 'b'), ref(61, 'gone')] }, { app: ref(3, 'c') }],
      shownIndex: 2,
    });
    expect([cards(result), result.shownIndex]).toEqual(['2 3 1', 1]);
  });

  it('round-trips a saved model', () => {
    const model = parseModel('view 2+3 s2=rows ; strip 1 4 ; alone -1@1[2+3]');
    const live = [1, 2, 3, 4].map((h) => win(h));
    const result = restoreLayout(live, saveLayout(model));
    expect([cards(result), result.shownIndex]).toEqual(['1 G-1001(2+3,s2=rows) 4', 1]);
  });

  it('a saved group of more than four windows is cut to four; the fifth window becomes a card of its own', () => {
    const live = [1, 2, 3, 4, 5, 6].map((h) => win(h));
    const saved = { entries: [{ app: { hwnd: 6, key: '' } }, { group: [1, 2, 3, 4, 5].map((hwnd) => ({ hwnd, key: '' })), variant: 'columns' }], shownIndex: 1 };
    const result = restoreLayout(live, saved);
    expect([cards(result), result.shownIndex]).toEqual(['6 G-1001(1+2+3+4,v=columns) 5', 1]);
    const model = dockReducer(initialDockModel(), { type: 'SYNC_LIVE_WINDOWS', winList: live, forceReset: true, savedLayout: saved, keepSlotForTiled: true });
    expect(showModel(model)).toBe('view 1+2+3+4 v=columns ; strip 6 5 ; alone -1002@1[1+2+3+4] ; source 1');
  });

  it('ignores malformed entries', () => {
    const result = restoreLayout([win(1)], { entries: [null, 5, { app: { hwnd: 'x' } }, { group: 'no' }] as never, shownIndex: 0 });
    expect([cards(result), result.shownIndex]).toEqual(['1', null]);
  });
});
