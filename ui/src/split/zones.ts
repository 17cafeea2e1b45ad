// What the drop overlay shows while a card is dragged into the screen: the drop zones with
// their badges and the app each would hold, the decorative dividers where the split will be,
// their edge hints, and the guide line. Pure functions of the shown view and the hover slot.
import type { TranslationKey } from '../i18n';
import { placeDrop, type DockEntry, type DropSlot, type LayoutVariant, type Split2Orientation } from '../model';
import { layoutRects, type SlotRect } from '../model/slots';

export interface DropZone {
  slot: DropSlot | 'full';
  /** Fractions of the work area. */
  rect: SlotRect;
  active: boolean;
  badge: TranslationKey;
  /** The app drawn in the zone: the dragged one in the hovered zone. */
  app: DockEntry | null;
  /** Shown instead of the app's title when it has none. */
  fallbackTitle: TranslationKey;
  sub: TranslationKey | null;
}

export interface ShownLayout {
  windows: readonly DockEntry[];
  split2: Split2Orientation;
  variant: LayoutVariant;
}

type Half = 'left' | 'right' | 'top' | 'bottom';
type Quarter = 'top-left' | 'bottom-left' | 'top-right' | 'bottom-right';

const HALF_KEYS: Record<Half, { active: TranslationKey; idle: TranslationKey; sub: TranslationKey }> = {
  left: { active: 'zone.left.active', idle: 'zone.left.idle', sub: 'zone.left.sub' },
  right: { active: 'zone.right.active', idle: 'zone.right.idle', sub: 'zone.right.sub' },
  top: { active: 'zone.top.active', idle: 'zone.top.idle', sub: 'zone.top.sub' },
  bottom: { active: 'zone.bottom.active', idle: 'zone.bottom.idle', sub: 'zone.bottom.sub' },
};

/** In the grid's slot order (top left, bottom left, top right, bottom right): the quarter index. */
const QUARTERS: ReadonlyArray<{ slot: Quarter; active: TranslationKey; idle: TranslationKey }> = [
  { slot: 'top-left', active: 'zone.tl.active', idle: 'zone.tl.idle' },
  { slot: 'bottom-left', active: 'zone.bl.active', idle: 'zone.bl.idle' },
  { slot: 'top-right', active: 'zone.tr.active', idle: 'zone.tr.idle' },
  { slot: 'bottom-right', active: 'zone.br.active', idle: 'zone.br.idle' },
];
const COLUMNS: readonly DropSlot[] = ['col-left', 'col-center', 'col-right'];

const WHOLE: SlotRect = [0, 0, 1, 1];
const rectAt = (rects: readonly SlotRect[], i: number): SlotRect => rects[i] ?? WHOLE;
const HALF_RECTS: Record<Half, SlotRect> = {
  left: rectAt(layoutRects(2, 'columns', 'right'), 0),
  right: rectAt(layoutRects(2, 'columns', 'right'), 1),
  top: rectAt(layoutRects(2, 'rows', 'right'), 0),
  bottom: rectAt(layoutRects(2, 'rows', 'right'), 1),
};
const QUARTER_RECTS = layoutRects(4, 'columns', 'right');
const COLUMN_RECTS = layoutRects(3, 'columns', 'columns');

const isColumn = (slot: DropSlot): boolean => COLUMNS.includes(slot);

/** Which shown window an idle quarter shows, when the drop does not rearrange the view. */
export function windowIndexInQuarter(quarter: number, shown: ShownLayout): number {
  const n = shown.windows.length;
  if (n >= 4) return quarter;
  if (n === 2) {
    const stacked = shown.split2 === 'rows';
    return [0, stacked ? 1 : 0, stacked ? 0 : 1, 1][quarter] ?? 0;
  }
  const v = shown.variant;
  const bottomLeft = v === 'top' ? 2 : v === 'right' || v === 'bottom' ? 0 : 1;
  const topRight = v === 'left' ? 2 : v === 'bottom' ? 0 : 1;
  return [0, bottomLeft, topRight, 2][quarter] ?? 0;
}

export function dropZones(shown: ShownLayout, dragged: DockEntry, hover: DropSlot): DropZone[] {
  const windows = shown.windows;
  const n = windows.length;
  const dragging = { app: dragged, fallbackTitle: 'split.app', sub: 'split.dragging' } as const;
  if (n === 0) return [{ slot: 'full', rect: WHOLE, active: true, badge: 'split.dropFull', ...dragging }];

  if (n === 1) {
    const halves: Half[] = hover === 'top' || hover === 'bottom' ? ['top', 'bottom'] : ['left', 'right'];
    return halves.map((half) => {
      const keys = HALF_KEYS[half];
      if (half === hover) return { slot: half, rect: HALF_RECTS[half], active: true, badge: keys.active, ...dragging };
      return { slot: half, rect: HALF_RECTS[half], active: false, badge: keys.idle, app: windows[0] ?? null, fallbackTitle: 'split.currentApp', sub: keys.sub };
    });
  }

  // Where the drop rearranges the view, the idle zones show the windows as they will sit afterwards.
  const after = placeDrop(windows, dragged, hover, shown.split2, shown.variant).windows;
  if (n === 2 && isColumn(hover)) {
    return COLUMNS.map((slot, i) => {
      const rect = rectAt(COLUMN_RECTS, i);
      return slot === hover
        ? { slot, rect, active: true, badge: 'zone.col.active', ...dragging }
        : { slot, rect, active: false, badge: 'zone.col.idle', app: after[i] ?? null, fallbackTitle: 'split.app', sub: null };
    });
  }
  const rearranges = n === 3 && shown.variant === 'columns';
  return QUARTERS.map((quarter, q) => {
    const rect = rectAt(QUARTER_RECTS, q);
    if (quarter.slot === hover) return { slot: quarter.slot, rect, active: true, badge: quarter.active, ...dragging };
    const app = rearranges ? after[q] : windows[windowIndexInQuarter(q, shown)];
    return { slot: quarter.slot, rect, active: false, badge: quarter.idle, app: app ?? null, fallbackTitle: 'split.app', sub: null };
  });
}

// ---- Dividers, edge hints and the guide -----------------------------------------------------

export interface Divider {
  axis: 'vertical' | 'horizontal';
  /** Where it stands across its axis, and where it starts and ends along it (fractions). */
  at: number;
  from: number;
  to: number;
}

export interface EdgeHint {
  key: TranslationKey;
  edge: 'left' | 'right' | 'top' | 'bottom';
}

const vertical = (at: number, from = 0, to = 1): Divider => ({ axis: 'vertical', at, from, to });
const horizontal = (at: number, from = 0, to = 1): Divider => ({ axis: 'horizontal', at, from, to });

/** The dividers where the resulting split will be, with the hints of the one-window case. */
export function dropDividers(shown: Pick<ShownLayout, 'split2'> & { count: number }, hover: DropSlot): { dividers: Divider[]; hints: EdgeHint[] } {
  const n = shown.count;
  if (n === 0) return { dividers: [], hints: [] };
  if (n === 1) {
    if (hover === 'top' || hover === 'bottom') {
      return { dividers: [horizontal(0.5)], hints: [{ key: 'split.halfLeft', edge: 'left' }, { key: 'split.halfRight', edge: 'right' }] };
    }
    return { dividers: [vertical(0.5)], hints: [{ key: 'split.halfTop', edge: 'top' }, { key: 'split.halfBottom', edge: 'bottom' }] };
  }
  if (n === 2 && isColumn(hover)) return { dividers: [vertical(1 / 3), vertical(2 / 3)], hints: [] };

  const stacked = n === 2 && shown.split2 === 'rows';
  if (stacked) {
    const top = hover.startsWith('top');
    return { dividers: [horizontal(0.5), top ? vertical(0.5, 0, 0.5) : vertical(0.5, 0.5, 1)], hints: [] };
  }
  const dividers = [vertical(0.5)];
  const onLeft = hover.endsWith('left');
  if (n >= 3 || onLeft) dividers.push(horizontal(0.5, 0, 0.5));
  if (n >= 3 || !onLeft) dividers.push(horizontal(0.5, 0.5, 1));
  return { dividers, hints: [] };
}

const GUIDES: readonly TranslationKey[] = ['split.guide0', 'split.guide1', 'split.guide2', 'split.guide3', 'split.guide4'];

export function guideKey(shownCount: number): TranslationKey {
  return GUIDES[Math.max(0, Math.min(4, shownCount))] ?? 'split.guide0';
}
