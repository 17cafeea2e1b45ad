// Selecting cards to merge: Ctrl-click toggles, Shift-click selects a range.
// Only cards of one to three windows without an elevated window can be selected, and a
// selection holds at most four windows.
import type { DockEntry } from '../model';
import type { TranslationValues } from '../i18n';

export interface Selection {
  /** Selected card handles in the order of selection. */
  cards: number[];
  anchor: number | null;
}

/** The notices that speak of the current selection; they go when the selection is cleared. */
export const SELECTION_NOTICE_KEYS: ReadonlySet<string> = new Set([
  'notice.mergeHint',
  'notice.mergeHintDown',
  'notice.mergeHintRight',
  'notice.mergeHintLeft',
  'notice.mergeLimit',
  'notice.mergeGroupTooBig',
]);

export type SelectionNotice =
  | { key: 'notice.mergeHint' | 'notice.mergeLimit' | 'notice.mergeGroupTooBig'; values?: TranslationValues }
  | { admin: DockEntry };

export interface SelectionResult {
  selection: Selection;
  notice: SelectionNotice | null;
}

export const MAX_SELECTED_WINDOWS = 4;
const MAX_CARD_WINDOWS = 3;

export const emptySelection: Selection = { cards: [], anchor: null };

export function cardWindows(card: DockEntry): DockEntry[] {
  return card.is_group === true ? (card.group_items ?? []) : [card];
}

export function selectable(card: DockEntry): boolean {
  const windows = cardWindows(card);
  return windows.length >= 1 && windows.length <= MAX_CARD_WINDOWS && !windows.some((w) => w.is_elevated);
}

function windowCount(handles: readonly number[], strip: readonly DockEntry[]): number {
  return handles.reduce((sum, hwnd) => sum + cardWindows(strip.find((c) => c.hwnd === hwnd) ?? ({} as DockEntry)).length, 0);
}

const hint = (cards: number, apps: number): SelectionNotice => ({ key: 'notice.mergeHint', values: { count: cards, apps } });

export function ctrlClick(selection: Selection, card: DockEntry, strip: readonly DockEntry[]): SelectionResult {
  const anchor = card.hwnd;
  if (selection.cards.includes(card.hwnd)) {
    return { selection: { cards: selection.cards.filter((h) => h !== card.hwnd), anchor }, notice: null };
  }
  const windows = cardWindows(card);
  const elevated = windows.find((w) => w.is_elevated);
  if (elevated) return { selection: { ...selection, anchor }, notice: { admin: elevated } };
  if (windows.length > MAX_CARD_WINDOWS) return { selection: { ...selection, anchor }, notice: { key: 'notice.mergeGroupTooBig' } };
  const total = windowCount(selection.cards, strip) + windows.length;
  if (total > MAX_SELECTED_WINDOWS) return { selection: { ...selection, anchor }, notice: { key: 'notice.mergeLimit' } };
  const cards = [...selection.cards, card.hwnd];
  return { selection: { cards, anchor }, notice: cards.length >= 2 ? hint(cards.length, total) : null };
}

export function shiftClick(selection: Selection, card: DockEntry, strip: readonly DockEntry[]): SelectionResult {
  let from = strip.findIndex((c) => c.hwnd === selection.anchor);
  let anchor = selection.anchor;
  if (from < 0) {
    from = 0;
    anchor = strip[0]?.hwnd ?? null;
  }
  const to = strip.findIndex((c) => c.hwnd === card.hwnd);
  if (to < 0) return { selection, notice: null };
  const step = to >= from ? 1 : -1;
  const cards: number[] = [];
  let total = 0;
  let skipped = false;
  let stopped = false;
  for (let i = from; ; i += step) {
    const current = strip[i];
    if (current) {
      if (!selectable(current)) skipped = true;
      else {
        const count = cardWindows(current).length;
        if (total + count > MAX_SELECTED_WINDOWS) {
          stopped = true;
          break;
        }
        cards.push(current.hwnd);
        total += count;
      }
    }
    if (i === to) break;
  }
  let notice: SelectionNotice | null = null;
  if (stopped) notice = { key: 'notice.mergeLimit' };
  else if (cards.length >= 2) notice = hint(cards.length, total);
  else if (skipped) notice = { key: 'notice.mergeGroupTooBig' };
  return { selection: { cards, anchor }, notice };
}

/** Cards that left the strip leave the selection. */
export function keepPresent(selection: Selection, strip: readonly DockEntry[]): Selection {
  const present = new Set(strip.map((c) => c.hwnd));
  const cards = selection.cards.filter((h) => present.has(h));
  if (cards.length === selection.cards.length) return selection;
  return { cards, anchor: selection.anchor };
}
