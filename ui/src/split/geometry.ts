// Where a card dragged into the screen is: the free work rectangle of the full-screen overlay
// (the bar window mapped into the overlay is the bar's rule, bar/geometry.ts), the hover slot
// under the pointer, whether three-column drops are on, and whether a release counts as a drop
// into the screen. Pure functions.
import type { Size } from '../bar/geometry';
import type { DropSlot } from '../model';
import type { DockPosition, Settings } from '../state/settings';

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A release must lie this far beyond the bar to count as a drop into the screen (px). */
export const DROP_BEYOND_BAR_PX = 24;
const MIN_WORK_HEIGHT_PX = 200;
const MIN_WORK_WIDTH_PX = 320;

/** The free work rectangle of the overlay, with the bar's size `bar` (width for side docks, height for top and bottom). */
export function workRect(position: DockPosition, overlay: Size, bar: Size): Rect {
  const { width: W, height: H } = overlay;
  switch (position) {
    case 'bottom':
      return { left: 0, top: 0, width: W, height: Math.max(MIN_WORK_HEIGHT_PX, H - bar.height) };
    case 'left':
      return { left: bar.width, top: 0, width: Math.max(MIN_WORK_WIDTH_PX, W - bar.width), height: H };
    case 'right':
      return { left: 0, top: 0, width: Math.max(MIN_WORK_WIDTH_PX, W - bar.width), height: H };
    default:
      return { left: 0, top: bar.height, width: W, height: Math.max(MIN_WORK_HEIGHT_PX, H - bar.height) };
  }
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

/** The drop slot under (x, y) in the work rectangle with `shownCount` windows shown. */
export function hoverSlot(x: number, y: number, rect: Rect, shownCount: number, ultrawide: boolean): DropSlot {
  const fx = clamp01((x - rect.left) / Math.max(1, rect.width));
  const fy = clamp01((y - rect.top) / Math.max(1, rect.height));
  if (shownCount <= 1) {
    const dx = fx - 0.5;
    const dy = fy - 0.5;
    if (Math.abs(dy) > Math.abs(dx)) return dy < 0 ? 'top' : 'bottom';
    return dx < 0 ? 'left' : 'right';
  }
  if (shownCount === 2 && ultrawide) {
    if (fx < 1 / 3) return 'col-left';
    return fx < 2 / 3 ? 'col-center' : 'col-right';
  }
  if (fx < 0.5) return fy < 0.5 ? 'top-left' : 'bottom-left';
  return fy < 0.5 ? 'top-right' : 'bottom-right';
}

/** Three-column drops: by the setting, or on "auto" when the screen is at least twice as wide as high. */
export function ultrawideOn(setting: Settings['ultrawideLayout'], screen: Size | null, inner: Size): boolean {
  if (setting === 'on') return true;
  if (setting === 'off') return false;
  const size = screen && screen.width > 0 && screen.height > 0 ? screen : inner;
  return size.height > 0 && size.width / size.height >= 2;
}

/** A release more than 24 px beyond the bar is a drop into the screen; nearer, it falls back onto the bar. */
export function droppedIntoScreen(position: DockPosition, x: number, y: number, window: Size, bar: Size): boolean {
  switch (position) {
    case 'bottom':
      return y < window.height - bar.height - DROP_BEYOND_BAR_PX;
    case 'left':
      return x > bar.width + DROP_BEYOND_BAR_PX;
    case 'right':
      return x < window.width - bar.width - DROP_BEYOND_BAR_PX;
    default:
      return y > bar.height + DROP_BEYOND_BAR_PX;
  }
}
