// Saving the dock layout by app key, and restoring it from the live window list.
import type { WindowInfo } from '../native/types';
import { appKey } from './keys';
import { inactive, isGroup, makeGroupCard } from './groups';
import type { DockEntry, DockModel, LayoutVariant, SavedLayout, SavedLayoutEntry, SavedWindowRef, Split2Orientation } from './types';
import { clamp, shownCard, stripCards } from './view';

const MAX_GROUP_MEMBERS = 4;

const refOf = (win: WindowInfo): SavedWindowRef => ({ hwnd: win.hwnd, key: appKey(win) });

function entryOf(card: DockEntry): SavedLayoutEntry {
  if (!isGroup(card)) return { app: refOf(card) };
  const entry: SavedLayoutEntry = { group: (card.group_items ?? []).map(refOf) };
  if (card.group_split2_orientation) entry.split2 = card.group_split2_orientation;
  if (card.group_variant) entry.variant = card.group_variant;
  return entry;
}

/** The saved layout of a model: the strip as drawn, with the shown view at its place. */
export function saveLayout(model: DockModel): SavedLayout {
  const shown = shownCard(model);
  const cards = stripCards(model);
  const entries = cards.map(entryOf);
  let shownIndex = shown && model.aloneSlot ? Math.min(model.aloneSlot.dockIndex, model.dockWindows.length) : -1;
  if (!shown && model.tiledWindows.length > 0) {
    shownIndex = clamp(model.tiledSourceIndex ?? 0, 0, entries.length);
    const view: SavedLayoutEntry =
      model.tiledWindows.length >= 2
        ? { group: model.tiledWindows.map(refOf), split2: model.split2Orientation, variant: model.split3Variant }
        : { app: refOf(model.tiledWindows[0] as DockEntry) };
    entries.splice(shownIndex, 0, view);
  }
  return { entries, shownIndex: shownIndex >= 0 ? shownIndex : null };
}

export interface RestoredLayout {
  cards: DockEntry[];
  shownIndex: number | null;
}

function readRef(raw: unknown): SavedWindowRef | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const { hwnd, key } = raw as Record<string, unknown>;
  if (typeof hwnd !== 'number') return null;
  return { hwnd, key: typeof key === 'string' ? key : '' };
}

/** Rebuilds the cards from the live windows, by handle first and by app key after a restart. */
export function restoreLayout(liveWindows: readonly WindowInfo[], saved: SavedLayout): RestoredLayout {
  const entries: Array<{ app: SavedWindowRef | null } | { group: Array<SavedWindowRef | null>; split2?: unknown; variant?: unknown }> =
    saved.entries.map((raw) => {
      const e = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>;
      if (Array.isArray(e.group)) return { group: e.group.map(readRef), split2: e.split2, variant: e.variant };
      return { app: readRef(e.app) };
    });
  const liveByHwnd = new Map(liveWindows.map((w) => [w.hwnd, w]));
  const exact = (ref: SavedWindowRef): WindowInfo | undefined => {
    const win = liveByHwnd.get(ref.hwnd);
    return win && (ref.key === '' || ref.key === appKey(win)) ? win : undefined;
  };

  const exactlyMatched = new Set<number>();
  for (const entry of entries) {
    for (const ref of 'app' in entry ? [entry.app] : entry.group) {
      const win = ref && exact(ref);
      if (win) exactlyMatched.add(win.hwnd);
    }
  }

  const taken = new Set<number>();
  const take = (ref: SavedWindowRef | null): WindowInfo | undefined => {
    if (!ref) return undefined;
    let win = exact(ref);
    if (win && taken.has(win.hwnd)) win = undefined;
    if (!win && ref.key !== '') {
      win = liveWindows.find((w) => appKey(w) === ref.key && !taken.has(w.hwnd) && !exactlyMatched.has(w.hwnd));
    }
    if (win) taken.add(win.hwnd);
    return win;
  };

  const cards: DockEntry[] = [];
  let shownIndex: number | null = null;
  entries.forEach((entry, position) => {
    let card: DockEntry | null = null;
    if ('app' in entry) {
      const win = take(entry.app);
      card = win ? inactive(win) : null;
    } else {
      // A view holds at most four windows: references past the fourth found member take
      // nothing, so their windows stay untaken and are appended as cards below (step 4).
      const members: WindowInfo[] = [];
      for (const ref of entry.group) {
        if (members.length === MAX_GROUP_MEMBERS) break;
        const member = take(ref);
        if (member) members.push(member);
      }
      const split2: Split2Orientation = entry.split2 === 'rows' ? 'rows' : 'columns';
      const variant = (typeof entry.variant === 'string' ? entry.variant : 'right') as LayoutVariant;
      if (members.length >= 2) card = makeGroupCard(members, split2, variant);
      else if (members[0]) card = inactive(members[0]);
    }
    if (!card) return;
    if (position === saved.shownIndex) shownIndex = cards.length;
    cards.push(card);
  });
  for (const win of liveWindows) if (!taken.has(win.hwnd)) cards.push(inactive(win));
  return { cards, shownIndex };
}
