// Actions fed by the desktop: SYNC_LIVE_WINDOWS, PATCH_OS_WINDOWS, REFRESH_WINDOW_METADATA.
import type { WindowInfo } from '../native/types';
import type { SavedLayout } from './types';
import { inactive, isGroup, regroup, withoutMembers } from './groups';
import { restoreLayout } from './layout';
import type { AloneSlot, DockEntry, DockModel } from './types';
import { mergeLive, normalize, preferredWindow } from './view';

function dedupe(list: readonly WindowInfo[]): WindowInfo[] {
  const seen = new Set<number>();
  return list.filter((w) => (seen.has(w.hwnd) ? false : (seen.add(w.hwnd), true)));
}

export interface SyncPayload {
  winList: WindowInfo[];
  forceReset?: boolean;
  savedLayout?: SavedLayout | null;
  keepSlotForTiled?: boolean;
}

export function syncLiveWindows(model: DockModel, payload: SyncPayload): DockModel {
  if (payload.winList.length === 0) {
    return { ...model, tiledWindows: [], dockWindows: [], split2Orientation: 'columns', split3Variant: 'right' };
  }
  const list = dedupe(payload.winList);
  const fresh = model.tiledWindows.length === 0 && model.dockWindows.length === 0;
  if (!payload.forceReset && !fresh) return refresh(model, list);

  const saved = payload.savedLayout;
  if (saved && saved.entries.length > 0) return restoreSaved(model, list, saved, payload.keepSlotForTiled === true);

  const preferred = preferredWindow(list) as WindowInfo;
  const { cardFlash: _dropped, ...rest } = model;
  return normalize({
    ...rest,
    tiledWindows: [preferred],
    dockWindows: list.filter((w) => w !== preferred),
    split2Orientation: 'columns',
    split3Variant: 'right',
    aloneSlot: null,
    tiledSourceIndex: null,
  });
}

function restoreSaved(model: DockModel, list: WindowInfo[], saved: SavedLayout, keepSlot: boolean): DockModel {
  const { cards, shownIndex } = restoreLayout(list, saved);
  let index = shownIndex;
  let shown: DockEntry[];
  let split2 = 'columns' as DockModel['split2Orientation'];
  let variant = 'right' as DockModel['split3Variant'];
  const restoredCard = index === null ? undefined : cards[index];
  if (restoredCard && isGroup(restoredCard)) {
    shown = (restoredCard.group_items ?? []).map((m) => ({ ...m, is_minimized: false }));
    split2 = restoredCard.group_split2_orientation ?? 'columns';
    variant = restoredCard.group_variant ?? 'right';
  } else if (restoredCard) {
    shown = [restoredCard];
  } else {
    const preferred = preferredWindow(list) as WindowInfo;
    shown = [preferred];
    const at = cards.findIndex((c) => !isGroup(c) && c.hwnd === preferred.hwnd);
    index = at >= 0 ? at : null;
  }

  let aloneSlot: AloneSlot | null = null;
  const card = index === null ? undefined : cards[index];
  if (keepSlot && card && index !== null) {
    aloneSlot = { hwnd: card.hwnd, dockIndex: index };
    if (isGroup(card)) aloneSlot.memberHwnds = shown.map((w) => w.hwnd);
  }
  return normalize({
    ...model,
    tiledWindows: shown,
    dockWindows: cards.filter((_, i) => i !== index),
    split2Orientation: split2,
    split3Variant: variant,
    aloneSlot,
    tiledSourceIndex: index,
  });
}

/** An ordinary refresh: shown windows and cards keep their places with live data merged. */
function refresh(model: DockModel, list: WindowInfo[]): DockModel {
  const live = new Map(list.map((w) => [w.hwnd, w]));
  let shown = model.tiledWindows.flatMap((w) => {
    const fresh = live.get(w.hwnd);
    return fresh ? [mergeLive(w, fresh, fresh.is_active)] : [];
  });
  if (shown.length === 0) shown = [preferredWindow(list) as WindowInfo];

  const placed = new Set(shown.map((w) => w.hwnd));
  const keep = (entry: DockEntry): DockEntry | null => {
    const fresh = live.get(entry.hwnd);
    if (!fresh || placed.has(entry.hwnd)) return null;
    placed.add(entry.hwnd);
    return mergeLive(entry, fresh, false);
  };
  const cards: DockEntry[] = [];
  for (const card of model.dockWindows) {
    if (!isGroup(card)) {
      const kept = keep(card);
      if (kept) cards.push(kept);
      continue;
    }
    const members = card.group_items ?? [];
    const kept = members.map(keep).filter((m): m is DockEntry => m !== null);
    const next = kept.length === members.length ? { ...card, group_items: kept } : regroup(card, kept);
    if (next) cards.push(next);
  }
  for (const win of list) {
    if (placed.has(win.hwnd)) continue;
    placed.add(win.hwnd);
    cards.push(inactive(win));
  }
  return normalize({ ...model, tiledWindows: shown, dockWindows: cards });
}

export function patchOsWindows(model: DockModel, liveHwnds: readonly number[], addedItems: readonly WindowInfo[]): DockModel {
  const live = new Set(liveHwnds);
  const shown = new Set(model.tiledWindows.map((w) => w.hwnd));
  const gone = (entry: DockEntry) => !live.has(entry.hwnd) || shown.has(entry.hwnd);
  const cards: DockEntry[] = [];
  for (const card of model.dockWindows) {
    if (!isGroup(card)) {
      if (!gone(card)) cards.push(card);
      continue;
    }
    const next = withoutMembers(card, gone);
    if (next) cards.push(next);
  }
  const present = new Set([...shown, ...cards.flatMap((c) => (isGroup(c) ? (c.group_items ?? []) : [c]).map((w) => w.hwnd))]);
  for (const item of addedItems) {
    const entry = item as DockEntry;
    if (isGroup(entry) || item.hwnd <= 0 || !live.has(item.hwnd) || present.has(item.hwnd)) continue;
    present.add(item.hwnd);
    cards.push(inactive(item));
  }
  return normalize({ ...model, dockWindows: cards });
}

export function refreshWindowMetadata(model: DockModel, items: readonly WindowInfo[]): DockModel {
  const fresh = new Map(items.map((w) => [w.hwnd, w]));
  const card = (entry: DockEntry): DockEntry => {
    const item = fresh.get(entry.hwnd);
    if (item) return mergeLive(entry, item, false);
    if (!isGroup(entry)) return entry;
    return { ...entry, group_items: (entry.group_items ?? []).map(card) };
  };
  return {
    ...model,
    tiledWindows: model.tiledWindows.map((w) => {
      const item = fresh.get(w.hwnd);
      return item ? mergeLive(w, item, w.is_active) : w;
    }),
    dockWindows: model.dockWindows.map(card),
  };
}
