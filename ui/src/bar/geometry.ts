// The bar's geometry rules, as pure functions: swipe pull and arming, the context
// menu placement, the notice placement with its toast rectangle, the split-drag start test
// that also arms a merge drag, the fan of a merge drag, and the bar window mapped into the
// full-screen overlay.
import type { DockPosition } from '../state/settings';

/** "Moved" means 6 px or more, straight-line distance. */
export const MOVE_THRESHOLD_PX = 6;
export const SWIPE_START_PX = 20;
export const SWIPE_ARMED_PX = 80;
export const SWIPE_EDGE_ARMED_PX = 50;
export const SWIPE_EDGE_TOLERANCE_PX = 2;
export const SPLIT_START_PX = 22;
export const DIRECTION_RATIO = 0.85;

export interface Size {
  width: number;
  height: number;
}

/** The overlay's size and where the bar window sits inside it. */
export interface OverlayFrame extends Size {
  offsetX: number;
  offsetY: number;
}

/** Growth that still counts as "the window is the overlay already" (px). */
const OVERLAY_SLACK_PX = 40;

/**
 * The bar window is small until the native core turns it into the full-screen overlay, and the
 * pointer may move before that happens: positions are mapped into overlay coordinates.
 */
export function overlayFrame(position: DockPosition, inner: Size, available: Size): OverlayFrame {
  const width = inner.width < available.width - OVERLAY_SLACK_PX ? available.width : inner.width;
  const height = inner.height < available.height - OVERLAY_SLACK_PX ? available.height : inner.height;
  return {
    width,
    height,
    offsetX: position === 'right' && width - inner.width > OVERLAY_SLACK_PX ? width - inner.width : 0,
    offsetY: position === 'bottom' && height - inner.height > OVERLAY_SLACK_PX ? height - inner.height : 0,
  };
}

export const moved = (dx: number, dy: number): boolean => Math.hypot(dx, dy) >= MOVE_THRESHOLD_PX;

/** The outward pull (toward the screen edge that holds the bar) and the cross movement. */
export function swipePull(position: DockPosition, dx: number, dy: number): { pull: number; cross: number } {
  switch (position) {
    case 'bottom':
      return { pull: dy, cross: dx };
    case 'left':
      return { pull: -dx, cross: dy };
    case 'right':
      return { pull: dx, cross: dy };
    default:
      return { pull: -dy, cross: dx };
  }
}

export function swipeStarts(position: DockPosition, dx: number, dy: number): boolean {
  const { pull, cross } = swipePull(position, dx, dy);
  return pull > SWIPE_START_PX && pull > DIRECTION_RATIO * Math.abs(cross);
}

export interface SwipeMeasure {
  pull: number;
  progress: number;
  armed: boolean;
}

export function swipeMeasure(position: DockPosition, dx: number, dy: number, atScreenEdge: boolean): SwipeMeasure {
  const p = swipePull(position, dx, dy).pull;
  const armed = p >= SWIPE_ARMED_PX || (p >= SWIPE_EDGE_ARMED_PX && atScreenEdge);
  const progress = armed ? 1 : Math.min(1, Math.max(0, (p - SWIPE_START_PX) / 60));
  return { pull: Math.max(0, p), progress, armed };
}

export interface OuterWindow {
  screenX: number;
  screenY: number;
  outerWidth: number;
  outerHeight: number;
}

/** The pointer is within 2 px of the dock window's outer edge on the dock's side. */
export function atDockEdge(position: DockPosition, pointer: { screenX: number; screenY: number }, win: OuterWindow): boolean {
  const tol = SWIPE_EDGE_TOLERANCE_PX;
  switch (position) {
    case 'bottom':
      return pointer.screenY >= win.screenY + win.outerHeight - tol;
    case 'left':
      return pointer.screenX <= win.screenX + tol;
    case 'right':
      return pointer.screenX >= win.screenX + win.outerWidth - tol;
    default:
      return pointer.screenY <= win.screenY + tol;
  }
}

/** The card is pulled into the screen: starts a split drag, arms a merge drag. */
export function pulledIntoScreen(position: DockPosition, dx: number, dy: number): boolean {
  switch (position) {
    case 'bottom':
      return -dy > SPLIT_START_PX && -dy > DIRECTION_RATIO * Math.abs(dx);
    case 'left':
      return dx > SPLIT_START_PX && dx > DIRECTION_RATIO * Math.abs(dy);
    case 'right':
      return -dx > SPLIT_START_PX && -dx > DIRECTION_RATIO * Math.abs(dy);
    default:
      return dy > SPLIT_START_PX && dy > DIRECTION_RATIO * Math.abs(dx);
  }
}

// ---- Context menu ---------------------------------------------------------------------------

export const MENU_WIDTH = 228;
export const MENU_HEIGHT = 188;

export type MenuStyle = Partial<Record<'left' | 'top' | 'right' | 'bottom', number>>;

/** Anchored at the side facing the dock, so the menu stays under the pointer while the window grows. */
export function menuPlacement(position: DockPosition, x: number, y: number, width: number, height: number): MenuStyle {
  const left = Math.max(8, Math.min(x, Math.max(8, width - (MENU_WIDTH + 8))));
  const top = Math.max(8, Math.min(y, Math.max(8, height - (MENU_HEIGHT + 8))));
  switch (position) {
    case 'bottom':
      return { left, bottom: Math.max(8, height - y) };
    case 'left':
      return { left: Math.max(8, x), top };
    case 'right':
      return { right: Math.max(8, width - x), top };
    default:
      return { left, top: Math.max(8, y) };
  }
}

// ---- Notice banner --------------------------------------------------------------------------

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface NoticePlacement {
  left: number;
  top: number;
  /** Physical pixels of the dock window's client area: left, top, right, bottom. */
  rect: [number, number, number, number];
}

export function noticePlacement(
  position: DockPosition,
  bar: Rect,
  banner: { width: number; height: number },
  windowSize: { width: number; height: number },
  devicePixelRatio: number,
): NoticePlacement {
  const { width: w, height: h } = banner;
  const { width: W, height: H } = windowSize;
  const barRight = bar.left + bar.width;
  const barBottom = bar.top + bar.height;
  let left: number;
  let top: number;
  switch (position) {
    case 'bottom':
      left = bar.left + (bar.width - w) / 2;
      top = bar.top - h - 10;
      break;
    case 'left':
      left = barRight + 10;
      top = barBottom - h - 16;
      break;
    case 'right':
      left = bar.left - w - 10;
      top = barBottom - h - 16;
      break;
    default:
      left = bar.left + (bar.width - w) / 2;
      top = barBottom + 10;
  }
  left = Math.round(Math.max(8, Math.min(left, W - w - 8)));
  top = Math.round(Math.max(8, Math.min(top, H - h - 8)));
  const d = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return {
    left,
    top,
    rect: [
      Math.max(0, Math.floor((left - 18) * d)),
      Math.max(0, Math.floor((top - 18) * d)),
      Math.ceil(Math.min(W, left + w + 18) * d),
      Math.ceil(Math.min(H, top + h + 18) * d),
    ],
  };
}

// ---- Merge drag -----------------------------------------------------------------------------

/** Card i of n in the fan at the pointer. */
export function fanPose(i: number, n: number, armed: boolean): { x: number; y: number; rotate: number; scale: number } {
  const middle = i - (n - 1) / 2;
  return { x: middle * 10, y: -7 * i, rotate: middle * 5, scale: armed ? 0.9 : 0.82 };
}

// ---- Flash scrolling ------------------------------------------------------------------------

/**
 * The scroll position that brings the flashed cards into view with 16 px margins, along the
 * strip's axis: first the far edge, then the near edge (on a horizontal strip only when the
 * flashed cards fit in the strip less 32 px).
 */
export function flashScroll(
  scroll: number,
  viewport: number,
  cards: Array<{ start: number; end: number }>,
  vertical: boolean,
): number {
  if (cards.length === 0) return scroll;
  const first = Math.min(...cards.map((c) => c.start));
  const last = Math.max(...cards.map((c) => c.end));
  let next = scroll;
  if (last > next + viewport - 16) next = last - viewport + 16;
  const fits = last - first < viewport - 32;
  if (first < next + 16 && (vertical || fits)) next = first - 16;
  return Math.max(0, next);
}
