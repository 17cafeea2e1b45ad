// The dock model record.
import type { WindowInfo } from '../native/types';

export type Split2Orientation = 'columns' | 'rows';
/** Three windows: right, left, top, bottom, columns, rows; four: columns, rows, anything else the grid. */
export type LayoutVariant = 'right' | 'left' | 'top' | 'bottom' | 'columns' | 'rows';

/** A window entry as received, or a group card (is_group true) of 2 to 4 member windows. */
export interface DockEntry extends WindowInfo {
  is_group?: boolean;
  /** Group cards: the member windows in slot order, never group cards themselves. */
  group_items?: DockEntry[];
  group_split2_orientation?: Split2Orientation;
  group_variant?: LayoutVariant;
}

export interface AloneSlot {
  /** The shown card: a window handle, or the group card's synthetic identifier. */
  hwnd: number;
  /** Where the shown card is drawn in the strip (a position in dockWindows). */
  dockIndex: number;
  /** Present only when the shown card is a group. */
  memberHwnds?: number[];
}

export interface CardFlash {
  green: number[];
  orange: number[];
  seq: number;
}

export interface DockModel {
  /** The shown view: 0 to 4 distinct windows in slot order (never group cards). */
  tiledWindows: DockEntry[];
  /** The cards of the strip; no window twice, none of the shown view. */
  dockWindows: DockEntry[];
  split2Orientation: Split2Orientation;
  split3Variant: LayoutVariant;
  aloneSlot: AloneSlot | null;
  tiledSourceIndex: number | null;
  cardFlash?: CardFlash;
}

// ---- The saved dock layout: the strip's order and the shown card, by window and app key ----

export interface SavedWindowRef {
  hwnd: number;
  key: string;
}

export type SavedLayoutEntry =
  | { app: SavedWindowRef }
  | { group: SavedWindowRef[]; split2?: string; variant?: string };

export interface SavedLayout {
  entries: SavedLayoutEntry[];
  shownIndex: number | null;
}
