// Removing one window from the shown view (the removal table) and the rotate order.
import type { DockEntry, LayoutVariant, Split2Orientation } from './types';

export interface ShownLayout {
  windows: DockEntry[];
  split2: Split2Orientation;
  variant: LayoutVariant;
}

const isStrips = (variant: string): boolean => variant === 'columns' || variant === 'rows';

/** Split2 after removing slot `slot` (1-based) from three windows of a variant. */
function split2AfterThree(variant: LayoutVariant, slot: number): Split2Orientation {
  switch (variant) {
    case 'left':
      return slot === 3 ? 'rows' : 'columns';
    case 'top':
      return slot === 3 ? 'columns' : 'rows';
    case 'bottom':
      return slot === 1 ? 'columns' : 'rows';
    default: // "right" and any unknown value, which the slot table draws as "right"
      return slot === 1 ? 'rows' : 'columns';
  }
}

/** The remaining windows and layout, or null when the window is not shown. */
export function removeFromShown(layout: ShownLayout, hwnd: number): ShownLayout | null {
  const index = layout.windows.findIndex((w) => w.hwnd === hwnd);
  if (index < 0) return null;
  const windows = layout.windows.filter((_, i) => i !== index);
  const slot = index + 1;
  switch (layout.windows.length) {
    case 4:
      if (isStrips(layout.variant)) return { windows, split2: 'columns', variant: layout.variant };
      return { windows, split2: 'columns', variant: slot <= 2 ? 'right' : 'left' };
    case 3:
      if (isStrips(layout.variant)) {
        return { windows, split2: layout.variant === 'rows' ? 'rows' : 'columns', variant: 'right' };
      }
      return {
        windows,
        split2: split2AfterThree(layout.variant, slot),
        variant: ['left', 'top', 'bottom'].includes(layout.variant) ? layout.variant : 'right',
      };
    default:
      return { windows, split2: 'columns', variant: 'right' };
  }
}

/** Each window moves to the next slot of the cycle (grid: 1, 3, 4, 2; else 1..n), the last to the first. */
export function rotateOrder<T>(windows: readonly T[], variant: LayoutVariant): T[] {
  const n = windows.length;
  if (n < 2) return [...windows];
  const cycle = n === 4 && !isStrips(variant) ? [0, 2, 3, 1] : Array.from({ length: n }, (_, i) => i);
  const next = [...windows];
  cycle.forEach((from, i) => {
    const to = cycle[(i + 1) % cycle.length] as number;
    next[to] = windows[from] as T;
  });
  return next;
}
