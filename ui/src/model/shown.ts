// Actions on the shown view: add, ungroup, layout, minimise, close, detach, restore.
import { cardForWindows, inactive, isGroup, makeGroupCard, nextFlashSeq, nextSyntheticId, parked, withoutMembers } from './groups';
import { removeFromShown, rotateOrder } from './removal';
import type { AloneSlot, DockEntry, DockModel, LayoutVariant } from './types';
import { clamp, matchingSlot, normalize, putShownCardBack } from './view';

const ALONE_LAYOUT = { split2Orientation: 'columns', split3Variant: 'right' } as const;
const insertAt = <T>(list: readonly T[], index: number, item: T): T[] => {
  const at = Math.min(index, list.length);
  return [...list.slice(0, at), item, ...list.slice(at)];
};

export function addToView(model: DockModel, item: DockEntry): DockModel {
  const shown = model.tiledWindows;
  if (isGroup(item) || shown.length === 0 || shown.length >= 4 || shown.some((w) => w.hwnd === item.hwnd)) return model;

  const cards = [...model.dockWindows];
  const removed = cards.findIndex((c) => !isGroup(c) && c.hwnd === item.hwnd);
  if (removed >= 0) {
    cards.splice(removed, 1);
  } else {
    const g = cards.findIndex((c) => isGroup(c) && (c.group_items ?? []).some((m) => m.hwnd === item.hwnd));
    const group = cards[g];
    if (group) {
      const rest = withoutMembers(group, (m) => m.hwnd === item.hwnd);
      if (rest) cards[g] = rest;
    }
  }
  const before = (index: number) => removed >= 0 && removed < index;
  const windows = [...shown, { ...item, is_minimized: false }];
  const slot = matchingSlot(model);
  const aloneSlot: AloneSlot | null = slot
    ? {
        hwnd: slot.memberHwnds ? slot.hwnd : nextSyntheticId(),
        dockIndex: before(slot.dockIndex) ? slot.dockIndex - 1 : slot.dockIndex,
        memberHwnds: windows.map((w) => w.hwnd),
      }
    : null;
  const tsi = model.tiledSourceIndex;
  return normalize({
    ...model,
    tiledWindows: windows,
    dockWindows: cards,
    split2Orientation: shown.length === 1 ? 'columns' : model.split2Orientation,
    split3Variant: shown.length === 2 || shown.length === 3 ? 'right' : model.split3Variant,
    aloneSlot,
    tiledSourceIndex: tsi !== null && before(tsi) ? tsi - 1 : tsi,
  });
}

export function ungroupShown(model: DockModel): DockModel {
  const slot = matchingSlot(model);
  const [first, ...others] = model.tiledWindows;
  if (!slot?.memberHwnds || !first || others.length === 0) return model;
  const cards = [...model.dockWindows];
  cards.splice(Math.min(slot.dockIndex, cards.length), 0, ...others.map(parked));
  return normalize({
    ...model,
    ...ALONE_LAYOUT,
    tiledWindows: [first],
    dockWindows: cards,
    aloneSlot: { hwnd: first.hwnd, dockIndex: slot.dockIndex },
    cardFlash: { green: [first.hwnd], orange: others.map((w) => w.hwnd), seq: nextFlashSeq(model.cardFlash) },
  });
}

export function toggleSplit2Orientation(model: DockModel, hwnd: number): DockModel {
  const slot = matchingSlot(model);
  if (slot && slot.hwnd === hwnd && model.tiledWindows.length === 2) {
    return { ...model, split2Orientation: model.split2Orientation === 'rows' ? 'columns' : 'rows' };
  }
  const n = model.dockWindows.findIndex((c) => c.hwnd === hwnd && isGroup(c) && c.group_items?.length === 2);
  const group = model.dockWindows[n];
  if (!group) return model;
  const cards = [...model.dockWindows];
  cards[n] = { ...group, group_split2_orientation: group.group_split2_orientation === 'rows' ? 'columns' : 'rows' };
  return { ...model, dockWindows: cards };
}

export function setViewLayout(model: DockModel, hwnd: number, variant?: LayoutVariant, rotate?: boolean): DockModel {
  const slot = matchingSlot(model);
  if (slot?.memberHwnds && slot.hwnd === hwnd) {
    const nextVariant = variant ?? model.split3Variant;
    const windows = rotate ? rotateOrder(model.tiledWindows, nextVariant) : model.tiledWindows;
    return {
      ...model,
      tiledWindows: windows,
      split3Variant: nextVariant,
      aloneSlot: { ...slot, memberHwnds: windows.map((w) => w.hwnd) },
    };
  }
  const n = model.dockWindows.findIndex((c) => c.hwnd === hwnd && isGroup(c) && (c.group_items?.length ?? 0) >= 2);
  const group = model.dockWindows[n];
  if (!group) return model;
  const nextVariant = variant ?? group.group_variant ?? 'right';
  const items = group.group_items ?? [];
  const cards = [...model.dockWindows];
  cards[n] = {
    ...group,
    group_items: rotate ? rotateOrder(items, nextVariant) : items,
    ...(variant ? { group_variant: variant } : {}),
  };
  return { ...model, dockWindows: cards };
}

/** aloneSlot after a window left a shown group card (actions 19 and 20). */
function followRemaining(slot: AloneSlot, remaining: readonly DockEntry[]): AloneSlot | null {
  if (remaining.length >= 2) return { ...slot, memberHwnds: remaining.map((w) => w.hwnd) };
  const only = remaining[0];
  return only ? { hwnd: only.hwnd, dockIndex: slot.dockIndex } : null;
}

const layoutOf = (model: DockModel) => ({ windows: model.tiledWindows, split2: model.split2Orientation, variant: model.split3Variant });

export function minimizeTiled(model: DockModel, hwnd: number): DockModel {
  const rest = removeFromShown(layoutOf(model), hwnd);
  if (!rest) return model;
  const slot = matchingSlot(model);
  if (slot && !slot.memberHwnds) return normalize(putShownCardBack(model));
  const win = parked(model.tiledWindows.find((w) => w.hwnd === hwnd) as DockEntry);
  const groupSlot = slot?.memberHwnds ? slot : null;
  return normalize({
    ...model,
    tiledWindows: rest.windows,
    split2Orientation: rest.split2,
    split3Variant: rest.variant,
    dockWindows: groupSlot ? insertAt(model.dockWindows, groupSlot.dockIndex, win) : [win, ...model.dockWindows],
    aloneSlot: groupSlot ? followRemaining(groupSlot, rest.windows) : model.aloneSlot,
  });
}

export function closeTiled(model: DockModel, hwnd: number): DockModel {
  const rest = removeFromShown(layoutOf(model), hwnd);
  const slot = matchingSlot(model);
  const next: DockModel = {
    ...model,
    dockWindows: model.dockWindows.filter((c) => isGroup(c) || c.hwnd !== hwnd),
  };
  if (rest) {
    next.tiledWindows = rest.windows;
    next.split2Orientation = rest.split2;
    next.split3Variant = rest.variant;
    if (slot?.memberHwnds) next.aloneSlot = followRemaining(slot, rest.windows);
  }
  return normalize(next);
}

export function fullscreenDetachTiled(model: DockModel, hwnd: number): DockModel {
  const win = model.tiledWindows.find((w) => w.hwnd === hwnd);
  const rest = removeFromShown(layoutOf(model), hwnd);
  if (model.tiledWindows.length < 2 || !win || !rest) return model;
  const card = parked(
    rest.windows.length >= 2 ? makeGroupCard(rest.windows, rest.split2, rest.variant) : inactive(rest.windows[0] as DockEntry),
  );
  const slot = matchingSlot(model);
  const c = clamp(slot?.memberHwnds ? slot.dockIndex : (model.tiledSourceIndex ?? 0), 0, model.dockWindows.length);
  return normalize({
    ...model,
    ...ALONE_LAYOUT,
    tiledWindows: [{ ...win, is_active: true }],
    dockWindows: insertAt(model.dockWindows, c, card),
    aloneSlot: { hwnd: win.hwnd, dockIndex: c },
    tiledSourceIndex: c,
    cardFlash: { green: [win.hwnd], orange: [card.hwnd], seq: nextFlashSeq(model.cardFlash) },
  });
}

export function restoreTiledLayout(
  model: DockModel,
  tiledWindows: readonly DockEntry[],
  split2Orientation: DockModel['split2Orientation'],
  split3Variant: LayoutVariant,
): DockModel {
  const restored = new Set(tiledWindows.map((w) => w.hwnd));
  const leaving = model.tiledWindows.filter((w) => !restored.has(w.hwnd));
  const newCard = cardForWindows(leaving, model.split2Orientation, model.split3Variant);
  const cards: DockEntry[] = [];
  let replaced = false;
  for (const card of model.dockWindows) {
    const holds = isGroup(card) ? (card.group_items ?? []).some((m) => restored.has(m.hwnd)) : restored.has(card.hwnd);
    if (replaced || !holds) {
      cards.push(card);
      continue;
    }
    replaced = true;
    if (newCard) cards.push(newCard);
    if (isGroup(card)) cards.push(...(card.group_items ?? []).filter((m) => !restored.has(m.hwnd)).map(inactive));
  }
  if (!replaced && newCard) cards.unshift(newCard);
  return normalize({ ...model, dockWindows: cards, tiledWindows: [...tiledWindows], split2Orientation, split3Variant });
}
