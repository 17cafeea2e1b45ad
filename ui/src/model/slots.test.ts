import { describe, expect, it } from 'vitest';
import { slotsForView } from './slots';

const wins = (n: number) => Array.from({ length: n }, (_, i) => ({ hwnd: 101 + i }));
const rects = (n: number, s2: string, s3: string) =>
  slotsForView(wins(n), s2, s3).map((s) => [s.x_pct, s.y_pct, s.w_pct, s.h_pct]);

describe('slotsForView: the slot layout table', () => {
  it.each([
    [1, 'rows', 'top', [[0, 0, 1, 1]]],
    [2, 'columns', 'right', [[0, 0, 0.5, 1], [0.5, 0, 0.5, 1]]],
    [2, 'diagonal', 'right', [[0, 0, 0.5, 1], [0.5, 0, 0.5, 1]]],
    [2, 'rows', 'right', [[0, 0, 1, 0.5], [0, 0.5, 1, 0.5]]],
    [3, 'columns', 'right', [[0, 0, 0.5, 1], [0.5, 0, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]]],
    [3, 'columns', 'anything', [[0, 0, 0.5, 1], [0.5, 0, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]]],
    [3, 'columns', 'left', [[0, 0, 0.5, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0, 0.5, 1]]],
    [3, 'columns', 'top', [[0, 0, 0.5, 0.5], [0.5, 0, 0.5, 0.5], [0, 0.5, 1, 0.5]]],
    [3, 'columns', 'bottom', [[0, 0, 1, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]]],
    [3, 'columns', 'columns', [[0, 0, 1 / 3, 1], [1 / 3, 0, 1 / 3, 1], [2 / 3, 0, 1 - 2 / 3, 1]]],
    [3, 'columns', 'rows', [[0, 0, 1, 1 / 3], [0, 1 / 3, 1, 1 / 3], [0, 2 / 3, 1, 1 - 2 / 3]]],
    [4, 'columns', 'right', [[0, 0, 0.5, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]]],
    [4, 'columns', 'top', [[0, 0, 0.5, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]]],
    [4, 'columns', 'columns', [[0, 0, 0.25, 1], [0.25, 0, 0.25, 1], [0.5, 0, 0.25, 1], [0.75, 0, 0.25, 1]]],
    [4, 'columns', 'rows', [[0, 0, 1, 0.25], [0, 0.25, 1, 0.25], [0, 0.5, 1, 0.25], [0, 0.75, 1, 0.25]]],
  ])('%i windows, split2 %s, variant %s', (n, s2, s3, expected) => {
    expect(rects(n, s2, s3)).toEqual(expected);
  });

  it('strips end exactly at 1 and only the first four windows get slots', () => {
    const slots = slotsForView(wins(5), 'columns', 'columns');
    expect(slots.map((s) => s.hwnd)).toEqual([101, 102, 103, 104]);
    const three = slotsForView(wins(3), 'columns', 'columns');
    const last = three[2]!;
    expect(last.x_pct + last.w_pct).toBe(1);
    expect(slotsForView([], 'columns', 'right')).toEqual([]);
  });
});
