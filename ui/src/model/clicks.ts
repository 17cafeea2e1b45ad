// Card clicks and collapsing: SELECT_DOCK_ITEM, SELECT_DOCK_ITEM_ALONE, MINIMIZE_ALONE, COLLAPSE_ALL.
import { cardForWindows, inactive, isGroup, makeGroupCard, parked } from './groups';
import type { DockEntry, DockModel } from './types';
import { normalize, parkLooseView, putShownCardBack, shownCard } from './view';

const ALONE_LAYOUT = { split2Orientation: 'columns', split3Variant: 'right' } as const;

/** "replace" mode: the clicked card leaves the strip and the previous view takes its place. */
export function selectDockItem(model: DockModel, clickedHwnd: number): DockModel {
  const n = model.dockWindows.findIndex((c) => c.hwnd === clickedHwnd);
  const card = model.dockWindows[n];
  if (!card) return model;
  const previous = model.tiledWindows;
  const cards = [...model.dockWindows];

  if (isGroup(card)) {
    const replacement = cardForWindows(previous, model.split2Orientation, model.split3Variant);
    cards.splice(n, 1, ...(replacement ? [replacement] : []));
    return normalize({
      ...model,
      dockWindows: cards,
      tiledWindows: (card.group_items ?? []).map((m) => ({ ...m, is_minimized: false })),
      split2Orientation: card.group_split2_orientation ?? 'columns',
      split3Variant: card.group_variant ?? 'right',
      tiledSourceIndex: n,
    });
  }
  if (previous.length >= 2) {
    cards[n] = makeGroupCard(previous, model.split2Orientation, model.split3Variant);
  } else if (previous.length === 1 && previous[0]?.hwnd === card.hwnd) {
    return normalize(model);
  } else if (previous[0]) {
    cards[n] = inactive(previous[0]);
  } else {
    cards.splice(n, 1);
  }
  return normalize({ ...model, ...ALONE_LAYOUT, dockWindows: cards, tiledWindows: [card], tiledSourceIndex: n });
}

/** "alone" mode: the clicked card is shown and stays drawn at its place through aloneSlot. */
export function selectDockItemAlone(model: DockModel, clickedHwnd: number): DockModel {
  if (!model.dockWindows.some((c) => c.hwnd === clickedHwnd)) return model;
  const strip = parkLooseView(putShownCardBack(model));
  const i = strip.dockWindows.findIndex((c) => c.hwnd === clickedHwnd);
  const card = strip.dockWindows[i] as DockEntry;
  const cards = strip.dockWindows.filter((_, j) => j !== i);
  if (isGroup(card)) {
    const members = card.group_items ?? [];
    return normalize({
      ...strip,
      dockWindows: cards,
      tiledWindows: members,
      split2Orientation: card.group_split2_orientation ?? 'columns',
      split3Variant: card.group_variant ?? 'right',
      aloneSlot: { hwnd: card.hwnd, dockIndex: i, memberHwnds: members.map((m) => m.hwnd) },
    });
  }
  return normalize({
    ...strip,
    ...ALONE_LAYOUT,
    dockWindows: cards,
    tiledWindows: [card],
    aloneSlot: { hwnd: card.hwnd, dockIndex: i },
  });
}

export function minimizeAlone(model: DockModel): DockModel {
  if (!shownCard(model)) return model;
  return normalize(putShownCardBack(model));
}

export function collapseAll(model: DockModel): DockModel {
  const strip = parkLooseView(putShownCardBack(model));
  return normalize({
    ...strip,
    ...ALONE_LAYOUT,
    tiledWindows: [],
    dockWindows: strip.dockWindows.map(parked),
    aloneSlot: null,
  });
}
