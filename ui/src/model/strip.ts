// Actions on the cards of the strip: ungroup, add, drop, group, move, extract, remove, reorder, thumbnails.
import { inactive, isGroup, makeGroupCard, nextFlashSeq, windowsOf, withoutMembers, groupTitle, groupProcessName } from './groups';
import type { DockEntry, DockModel } from './types';
import { closeTiled } from './shown';
import { matchingSlot, normalize } from './view';

/** Applies a position remapping to aloneSlot.dockIndex and tiledSourceIndex. */
function remapIndices(model: DockModel, remap: (position: number) => number): Pick<DockModel, 'aloneSlot' | 'tiledSourceIndex'> {
  return {
    aloneSlot: model.aloneSlot ? { ...model.aloneSlot, dockIndex: remap(model.aloneSlot.dockIndex) } : null,
    tiledSourceIndex: model.tiledSourceIndex === null ? null : remap(model.tiledSourceIndex),
  };
}

export function ungroupDockItem(model: DockModel, groupHwnd: number): DockModel {
  const n = model.dockWindows.findIndex((c) => c.hwnd === groupHwnd && isGroup(c));
  const group = model.dockWindows[n];
  if (!group) return model;
  const members = (group.group_items ?? []).map(inactive);
  const cards = [...model.dockWindows];
  cards.splice(n, 1, ...members);
  const grow = members.length - 1;
  return normalize({
    ...model,
    dockWindows: cards,
    ...remapIndices(model, (p) => (p > n ? p + grow : p)),
    cardFlash: { green: members.slice(0, 1).map((m) => m.hwnd), orange: members.slice(1).map((m) => m.hwnd), seq: nextFlashSeq(model.cardFlash) },
  });
}

/** Every window handle of the model: shown, cards and group members. */
export function presentHwnds(model: DockModel): Set<number> {
  return new Set([...model.tiledWindows, ...model.dockWindows.flatMap(windowsOf), ...model.dockWindows].map((w) => w.hwnd));
}

export function addDockWindow(model: DockModel, item: DockEntry): DockModel {
  if (isGroup(item) || presentHwnds(model).has(item.hwnd)) return model;
  return normalize({ ...model, dockWindows: [...model.dockWindows, inactive(item)] });
}

export function dropWindows(model: DockModel, hwnds: readonly number[]): DockModel {
  const drop = new Set(hwnds);
  let next = model;
  for (const win of model.tiledWindows) if (drop.has(win.hwnd)) next = closeTiled(next, win.hwnd);
  const cards: DockEntry[] = [];
  for (const card of next.dockWindows) {
    if (!isGroup(card)) {
      if (!drop.has(card.hwnd)) cards.push(card);
      continue;
    }
    const kept = withoutMembers(card, (m) => drop.has(m.hwnd));
    if (kept) cards.push(kept);
  }
  return normalize({ ...next, dockWindows: cards });
}

export function groupCards(model: DockModel, cardHwnds: readonly number[]): DockModel {
  const positions: number[] = [];
  for (const hwnd of cardHwnds) {
    const p = model.dockWindows.findIndex((c) => c.hwnd === hwnd);
    if (p >= 0 && !positions.includes(p)) positions.push(p);
  }
  if (positions.length < 2) return model;
  const windows = positions.flatMap((p) => windowsOf(model.dockWindows[p] as DockEntry));
  if (windows.length < 2 || windows.length > 4) return model;

  const lowest = Math.min(...positions);
  const group = makeGroupCard(windows, 'columns', 'right');
  const cards = model.dockWindows.flatMap((card, i) => (i === lowest ? [group] : positions.includes(i) ? [] : [card]));
  const remap = (p: number): number => {
    if (p < lowest) return p;
    if (positions.includes(p)) return lowest;
    return p - (positions.filter((q) => q < p).length - 1);
  };
  return normalize({ ...model, dockWindows: cards, ...remapIndices(model, remap) });
}

export function moveAfterView(model: DockModel, hwnd: number, offset: number): DockModel {
  const slot = matchingSlot(model);
  let anchor = slot ? slot.dockIndex : model.tiledSourceIndex;
  if (anchor === null) return model;
  const k = model.dockWindows.findIndex((c) => c.hwnd === hwnd);
  const card = model.dockWindows[k];
  if (!card) return model;
  const cards = model.dockWindows.filter((_, i) => i !== k);
  if (k < anchor) anchor -= 1;
  cards.splice(Math.min(anchor + Math.max(0, offset), cards.length), 0, card);
  const anchored = slot ? { aloneSlot: { ...slot, dockIndex: anchor } } : { tiledSourceIndex: anchor };
  return normalize({ ...model, dockWindows: cards, ...anchored });
}

export function extractFromGroup(model: DockModel, hwnd: number): DockModel {
  const g = model.dockWindows.findIndex((c) => isGroup(c) && (c.group_items ?? []).some((m) => m.hwnd === hwnd));
  const group = model.dockWindows[g];
  if (!group) return model;
  const members = group.group_items ?? [];
  const win = members.find((m) => m.hwnd === hwnd) as DockEntry;
  const rest = members.filter((m) => m.hwnd !== hwnd);
  const restCard: DockEntry =
    rest.length >= 2
      ? {
          ...group,
          title: groupTitle(rest),
          process_name: groupProcessName(rest.length),
          group_items: rest.map(inactive),
          group_variant: rest.length === 3 ? group.group_variant ?? 'right' : 'right',
        }
      : inactive(rest[0] as DockEntry);
  const cards = [...model.dockWindows];
  cards.splice(g, 1, inactive(win), restCard);
  return normalize({ ...model, dockWindows: cards, ...remapIndices(model, (p) => (p > g ? p + 1 : p)) });
}

export function removeWindow(model: DockModel, hwnd: number): DockModel {
  if (model.tiledWindows.some((w) => w.hwnd === hwnd)) return closeTiled(model, hwnd);
  return normalize({ ...model, dockWindows: model.dockWindows.filter((c) => isGroup(c) || c.hwnd !== hwnd) });
}

export function reorderDock(model: DockModel, orderedHwnds: readonly number[]): DockModel {
  const named: DockEntry[] = [];
  let shownAt: number | null = null;
  for (const hwnd of orderedHwnds) {
    if (model.aloneSlot && hwnd === model.aloneSlot.hwnd && shownAt === null) shownAt = named.length;
    const card = model.dockWindows.find((c) => c.hwnd === hwnd);
    if (card && !named.includes(card)) named.push(card);
  }
  const cards = [...named, ...model.dockWindows.filter((c) => !named.includes(c))];
  const aloneSlot = model.aloneSlot && shownAt !== null ? { ...model.aloneSlot, dockIndex: shownAt } : model.aloneSlot;
  return normalize({ ...model, dockWindows: cards, aloneSlot });
}

export function updateThumbnails(model: DockModel, thumbnails: Readonly<Record<string, string>>): DockModel {
  if (Object.keys(thumbnails).length === 0) return model;
  const update = (entry: DockEntry): DockEntry => {
    const thumbnail = thumbnails[String(entry.hwnd)];
    const next = thumbnail === undefined ? entry : { ...entry, thumbnail_base64: thumbnail };
    return entry.group_items ? { ...next, group_items: entry.group_items.map(update) } : next;
  };
  return { ...model, tiledWindows: model.tiledWindows.map(update), dockWindows: model.dockWindows.map(update) };
}
