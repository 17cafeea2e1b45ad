// Slot geometry of every split layout, shared by tiling, the group card's miniature and the drop zones.
import type { TileSlot } from '../native/types';

/** A slot as fractions of the work area: x, y, width, height. */
export type SlotRect = readonly [x: number, y: number, w: number, h: number];

const HALF_COLUMNS: SlotRect[] = [[0, 0, 0.5, 1], [0.5, 0, 0.5, 1]];
const HALF_ROWS: SlotRect[] = [[0, 0, 1, 0.5], [0, 0.5, 1, 0.5]];
const THREE: Record<'right' | 'left' | 'top' | 'bottom', SlotRect[]> = {
  right: [[0, 0, 0.5, 1], [0.5, 0, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]],
  left: [[0, 0, 0.5, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0, 0.5, 1]],
  top: [[0, 0, 0.5, 0.5], [0.5, 0, 0.5, 0.5], [0, 0.5, 1, 0.5]],
  bottom: [[0, 0, 1, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]],
};
/** Slot order of the grid: top left, bottom left, top right, bottom right. */
const GRID: SlotRect[] = [[0, 0, 0.5, 0.5], [0, 0.5, 0.5, 0.5], [0.5, 0, 0.5, 0.5], [0.5, 0.5, 0.5, 0.5]];

/** n equal strips; the last one ends exactly at 1. */
function strips(n: number, direction: 'columns' | 'rows'): SlotRect[] {
  return Array.from({ length: n }, (_, i) => {
    const start = i / n;
    const size = i === n - 1 ? 1 - (n - 1) / n : 1 / n;
    return direction === 'columns' ? [start, 0, size, 1] : [0, start, 1, size];
  });
}

/** The rectangles of a layout for n windows (n is 1..4). */
export function layoutRects(n: number, split2Orientation: string, split3Variant: string): SlotRect[] {
  if (n <= 0) return [];
  if (n === 1) return [[0, 0, 1, 1]];
  if (n === 2) return split2Orientation === 'rows' ? HALF_ROWS : HALF_COLUMNS;
  if (split3Variant === 'columns' || split3Variant === 'rows') return strips(n, split3Variant);
  if (n === 3) return THREE[split3Variant as keyof typeof THREE] ?? THREE.right;
  return GRID;
}

export function slotsForView(
  windows: ReadonlyArray<{ hwnd: number }>,
  split2Orientation: string,
  split3Variant: string,
): TileSlot[] {
  const shown = windows.slice(0, 4);
  const rects = layoutRects(shown.length, split2Orientation, split3Variant);
  return shown.map((win, i) => {
    const [x, y, w, h] = rects[i] ?? [0, 0, 1, 1];
    return { hwnd: win.hwnd, x_pct: x, y_pct: y, w_pct: w, h_pct: h };
  });
}
