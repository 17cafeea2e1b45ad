// Normalise, the shown card, preferred window, put the shown card back, merge live data.
import type { WindowInfo } from '../native/types';
import { cardForWindows, groupProcessName, groupTitle, inactive, isGroup, makeGroupCard, nextSyntheticId, parked } from './groups';
import type { AloneSlot, DockEntry, DockModel } from './types';

export const clamp = (value: number, min: number, max: number): number => Math.min(max, Math.max(min, value));

/** Whether aloneSlot describes the shown view as it is. */
export function aloneMatches(model: Pick<DockModel, 'aloneSlot' | 'tiledWindows'>): boolean {
  const slot = model.aloneSlot;
  if (!slot) return false;
  const shown = model.tiledWindows;
  if (slot.memberHwnds) {
    if (shown.length < 2 || shown.length !== slot.memberHwnds.length) return false;
    return shown.every((w) => slot.memberHwnds?.includes(w.hwnd));
  }
  return shown.length === 1 && shown[0]?.hwnd === slot.hwnd;
}

/** The matching aloneSlot, or null. */
export function matchingSlot(model: DockModel): AloneSlot | null {
  return aloneMatches(model) ? model.aloneSlot : null;
}

/** The shown card drawn in the strip, or null when aloneSlot does not match the shown view. */
export function shownCard(model: DockModel): DockEntry | null {
  const slot = matchingSlot(model);
  if (!slot) return null;
  if (slot.memberHwnds) return makeGroupCard(model.tiledWindows, model.split2Orientation, model.split3Variant, slot.hwnd);
  return model.tiledWindows[0] ?? null;
}

/** The strip as drawn: the cards with the shown card at its place. */
export function stripCards(model: DockModel): DockEntry[] {
  const card = shownCard(model);
  if (!card || !model.aloneSlot) return model.dockWindows;
  const cards = [...model.dockWindows];
  cards.splice(Math.min(model.aloneSlot.dockIndex, cards.length), 0, card);
  return cards;
}

export function normalize(model: DockModel): DockModel {
  const tiled: DockEntry[] = [];
  const placed = new Set<number>();
  for (const win of model.tiledWindows) {
    if (tiled.length === 4) break;
    if (isGroup(win) || placed.has(win.hwnd)) continue;
    tiled.push(win);
    placed.add(win.hwnd);
  }

  const cards: DockEntry[] = [];
  const cardIds = new Set<number>();
  for (const card of model.dockWindows) {
    if (!isGroup(card)) {
      if (placed.has(card.hwnd)) continue;
      placed.add(card.hwnd);
      cards.push(inactive(card));
      continue;
    }
    const members: DockEntry[] = [];
    for (const member of card.group_items ?? []) {
      if (isGroup(member) || placed.has(member.hwnd)) continue;
      placed.add(member.hwnd);
      members.push(inactive(member));
    }
    if (members.length === 0) continue;
    if (members.length === 1) {
      cards.push(inactive(members[0] as DockEntry));
      continue;
    }
    const dropped = members.length !== (card.group_items ?? []).length;
    const hwnd = cardIds.has(card.hwnd) ? nextSyntheticId() : card.hwnd;
    cardIds.add(hwnd);
    cards.push({
      ...card,
      hwnd,
      is_active: false,
      group_items: members,
      ...(dropped ? { title: groupTitle(members), process_name: groupProcessName(members.length) } : {}),
    });
  }

  const next: DockModel = { ...model, tiledWindows: tiled, dockWindows: cards };
  const slot = model.aloneSlot;
  next.aloneSlot = slot && aloneMatches(next) ? { ...slot, dockIndex: clamp(slot.dockIndex, 0, cards.length) } : null;
  return next;
}

/** The first active, not minimised, not elevated window; then looser preferences; else the first. */
export function preferredWindow<T extends WindowInfo>(list: readonly T[]): T | undefined {
  return (
    list.find((w) => w.is_active && !w.is_minimized && !w.is_elevated) ??
    list.find((w) => !w.is_minimized && !w.is_elevated) ??
    list.find((w) => !w.is_elevated) ??
    list.find((w) => w.is_active) ??
    list[0]
  );
}

/** Inserts the shown card at its place, inactive and minimised; empties the shown view. */
export function putShownCardBack(model: DockModel): DockModel {
  const card = shownCard(model);
  if (!card || !model.aloneSlot) return model;
  const cards = [...model.dockWindows];
  cards.splice(Math.min(model.aloneSlot.dockIndex, cards.length), 0, parked(card));
  return { ...model, dockWindows: cards, tiledWindows: [], aloneSlot: null };
}

/** Puts the shown windows that are not a card of the strip at its front (actions 5 and 7). */
export function parkLooseView(model: DockModel): DockModel {
  if (model.tiledWindows.length === 0) return model;
  const card = cardForWindows(model.tiledWindows, model.split2Orientation, model.split3Variant);
  const front = card ? [parked(card)] : [];
  return { ...model, dockWindows: [...front, ...model.dockWindows], tiledWindows: [] };
}

/** The fresh record, keeping the old icon and thumbnail where the fresh one has none. */
export function mergeLive(old: DockEntry, fresh: WindowInfo, isActive: boolean): DockEntry {
  return {
    ...fresh,
    icon_base64: fresh.icon_base64 ?? old.icon_base64,
    thumbnail_base64: fresh.thumbnail_base64 ?? old.thumbnail_base64,
    is_active: isActive,
  };
}
