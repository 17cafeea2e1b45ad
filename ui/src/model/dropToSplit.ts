// DROP_TO_SPLIT: where a card dropped onto the screen goes, a dock-model action.
import { isGroup, nextSyntheticId } from './groups';
import type { AloneSlot, DockEntry, DockModel, LayoutVariant, Split2Orientation } from './types';
import { matchingSlot, normalize } from './view';

export type DropSlot =
  | 'left' | 'right' | 'top' | 'bottom'
  | 'top-left' | 'bottom-left' | 'top-right' | 'bottom-right'
  | 'col-left' | 'col-center' | 'col-right';

const LEFT_SIDE = new Set<string>(['left', 'top-left', 'bottom-left']);
const TOP_SIDE = new Set<string>(['top', 'top-left', 'top-right']);
const COLUMN_INDEX: Record<string, number> = { 'col-left': 0, 'col-center': 1, 'col-right': 2 };
const QUARTER_INDEX: Record<string, number> = { 'top-left': 0, 'bottom-left': 1, 'top-right': 2, 'bottom-right': 3 };

/** The quarter index of a slot; half slots fall into the quarter on their sides. */
function quarterIndex(slot: string): number {
  const quarter = QUARTER_INDEX[slot];
  if (quarter !== undefined) return quarter;
  const top = !slot.startsWith('bottom');
  return LEFT_SIDE.has(slot) ? (top ? 0 : 1) : top ? 2 : 3;
}

export interface Placement {
  windows: DockEntry[];
  split2?: Split2Orientation;
  variant?: LayoutVariant;
  displaced?: DockEntry;
}

const insertAt = <T>(list: readonly T[], index: number, item: T): T[] => [...list.slice(0, index), item, ...list.slice(index)];

/** Where every window goes when `d` is dropped on `slot` of the shown view (the drop-zone overlay shows it too). */
export function placeDrop(shown: readonly DockEntry[], d: DockEntry, slot: DropSlot, split2: Split2Orientation, variant: LayoutVariant): Placement {
  const left = LEFT_SIDE.has(slot);
  const top = TOP_SIDE.has(slot);
  const [a1, a2, a3] = shown as [DockEntry, DockEntry, DockEntry];
  switch (shown.length) {
    case 0:
      return { windows: [d], split2: 'columns', variant: 'right' };
    case 1:
      if (slot === 'top') return { windows: [d, a1], split2: 'rows' };
      if (slot === 'bottom') return { windows: [a1, d], split2: 'rows' };
      return { windows: left ? [d, a1] : [a1, d], split2: 'columns' };
    case 2: {
      const column = COLUMN_INDEX[slot];
      if (column !== undefined) return { windows: insertAt(shown, column, d), variant: 'columns' };
      if (split2 === 'rows') {
        if (top) return { windows: left ? [d, a1, a2] : [a1, d, a2], variant: 'top' };
        return { windows: left ? [a1, d, a2] : [a1, a2, d], variant: 'bottom' };
      }
      if (left) return { windows: top ? [d, a1, a2] : [a1, d, a2], variant: 'left' };
      return { windows: top ? [a1, d, a2] : [a1, a2, d], variant: 'right' };
    }
    case 3:
      return { windows: placeIntoThree(a1, a2, a3, d, slot, variant, left, top), variant: 'right' };
    default: {
      const q = quarterIndex(slot);
      const windows = [...shown];
      const displaced = windows[q];
      windows[q] = d;
      return displaced ? { windows, displaced } : { windows };
    }
  }
}

function placeIntoThree(
  a1: DockEntry, a2: DockEntry, a3: DockEntry, d: DockEntry,
  slot: DropSlot, variant: LayoutVariant, left: boolean, top: boolean,
): DockEntry[] {
  switch (variant) {
    case 'columns':
      return insertAt([a1, a2, a3], quarterIndex(slot), d);
    case 'left':
      return top ? [a1, a2, d, a3] : [a1, a2, a3, d];
    case 'top':
      return left ? [a1, d, a2, a3] : [a1, a3, a2, d];
    case 'bottom':
    case 'rows':
      return left ? [d, a2, a1, a3] : [a1, a2, d, a3];
    default: // "right" and any value the slot table draws as "right"
      return top ? [d, a1, a2, a3] : [a1, d, a2, a3];
  }
}

export function dropToSplit(model: DockModel, draggedHwnd: number, dropSlot: DropSlot): DockModel {
  const k = model.dockWindows.findIndex((card) => card.hwnd === draggedHwnd);
  const card = model.dockWindows[k];
  if (!card || isGroup(card)) return model;

  const dragged: DockEntry = { ...card, is_minimized: false };
  const slotBefore = matchingSlot(model);
  const placement = placeDrop(model.tiledWindows, dragged, dropSlot, model.split2Orientation, model.split3Variant);
  const displaced = placement.displaced;

  const cards = [...model.dockWindows];
  if (displaced) cards[k] = { ...displaced, is_active: false };
  else cards.splice(k, 1);

  let aloneSlot: AloneSlot | null = null;
  if (slotBefore && placement.windows.length >= 2) {
    const before = !displaced && k < slotBefore.dockIndex;
    aloneSlot = {
      hwnd: slotBefore.memberHwnds ? slotBefore.hwnd : nextSyntheticId(),
      dockIndex: before ? slotBefore.dockIndex - 1 : slotBefore.dockIndex,
      memberHwnds: placement.windows.map((w) => w.hwnd),
    };
  }

  let tiledSourceIndex = model.tiledSourceIndex;
  if (tiledSourceIndex === null) tiledSourceIndex = k;
  else if (!displaced && k < tiledSourceIndex) tiledSourceIndex -= 1;

  return normalize({
    ...model,
    tiledWindows: placement.windows,
    dockWindows: cards,
    split2Orientation: placement.split2 ?? model.split2Orientation,
    split3Variant: placement.variant ?? model.split3Variant,
    aloneSlot,
    tiledSourceIndex,
  });
}
