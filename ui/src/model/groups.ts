// Group cards and the small entry helpers shared by the model's actions.
import { t } from '../i18n';
import type { DockEntry, LayoutVariant, Split2Orientation } from './types';

// ---- Synthetic identifiers: one counter per page, starting at -1000, decremented before use.

const SYNTHETIC_START = -1000;
let syntheticCounter = SYNTHETIC_START;

export function nextSyntheticId(): number {
  syntheticCounter -= 1;
  return syntheticCounter;
}

/** Test helper: the next identifier will be -1001 again. */
export function resetSyntheticIds(): void {
  syntheticCounter = SYNTHETIC_START;
}

// ---- Group title --------------------------------------------------------------------------

export type GroupTitleFormatter = (values: { count: number; names: string }) => string;

// The page's current language (i18n setLanguage, from the `language` setting) by default.
let formatGroupTitle: GroupTitleFormatter = (values) => t('card.groupTitle', values);

export function setGroupTitleFormatter(formatter: GroupTitleFormatter): void {
  formatGroupTitle = formatter;
}

/** `card.groupTitle` with the count and the first word of the first three members' titles. */
export function groupTitle(members: readonly DockEntry[]): string {
  const names = members
    .slice(0, 3)
    .map((member) => member.title.split(' ')[0] ?? '')
    .join(', ');
  return formatGroupTitle({ count: members.length, names });
}

/**
 * The title a card shows. A group card's stored title was written in the language of the
 * moment it was built, so the shown title is rebuilt from its members in the page's current
 * language; a window's title is its own.
 */
export function cardTitle(card: DockEntry): string {
  const members = card.group_items ?? [];
  return card.is_group === true && members.length > 0 ? groupTitle(members) : card.title;
}

export function groupProcessName(count: number): string {
  return `${count} Apps Group`;
}

// ---- Entry helpers ------------------------------------------------------------------------

export const isGroup = (entry: DockEntry): boolean => entry.is_group === true;

export const inactive = (entry: DockEntry): DockEntry => ({ ...entry, is_active: false });

/** Inactive and minimised, members too. */
export function parked(entry: DockEntry): DockEntry {
  const card: DockEntry = { ...entry, is_active: false, is_minimized: true };
  if (entry.group_items) card.group_items = entry.group_items.map((m) => ({ ...m, is_active: false, is_minimized: true }));
  return card;
}

/** The windows a card stands for: its members for a group card, else itself. */
export function windowsOf(card: DockEntry): DockEntry[] {
  return isGroup(card) ? (card.group_items ?? []) : [card];
}

export function cardHolds(card: DockEntry, hwnd: number): boolean {
  return card.hwnd === hwnd || (isGroup(card) && (card.group_items ?? []).some((m) => m.hwnd === hwnd));
}

/** A new group card of 2 to 4 windows with the given layout. */
export function makeGroupCard(
  members: readonly DockEntry[],
  split2: Split2Orientation,
  variant: LayoutVariant,
  hwnd: number = nextSyntheticId(),
): DockEntry {
  return {
    hwnd,
    title: groupTitle(members),
    process_name: groupProcessName(members.length),
    is_minimized: true,
    is_maximized: false,
    is_active: false,
    is_elevated: false,
    icon_base64: null,
    thumbnail_base64: null,
    exe_path: null,
    is_group: true,
    group_items: members.map(inactive),
    group_split2_orientation: split2,
    group_variant: variant,
  };
}

/** One card for a list of windows: a new group card for two or more, the window itself for one. */
export function cardForWindows(
  windows: readonly DockEntry[],
  split2: Split2Orientation,
  variant: LayoutVariant,
): DockEntry | null {
  if (windows.length >= 2) return makeGroupCard(windows, split2, variant);
  const only = windows[0];
  return only ? inactive(only) : null;
}

/**
 * A group card with some members removed: title and process name rebuilt when a member
 * left, the single remaining window when one is left, null when none.
 */
export function withoutMembers(card: DockEntry, drop: (member: DockEntry) => boolean): DockEntry | null {
  const members = card.group_items ?? [];
  const kept = members.filter((m) => !drop(m));
  if (kept.length === members.length) return card;
  return regroup(card, kept);
}

/** The group card with exactly these members (rebuilding its texts), or what is left of it. */
export function regroup(card: DockEntry, members: readonly DockEntry[]): DockEntry | null {
  if (members.length === 0) return null;
  if (members.length === 1) return inactive(members[0] as DockEntry);
  return {
    ...card,
    title: groupTitle(members),
    process_name: groupProcessName(members.length),
    group_items: members.map(inactive),
  };
}

/** The seq of a new card flash: one more than the last. */
export function nextFlashSeq(flash: { seq: number } | undefined): number {
  return (flash?.seq ?? 0) + 1;
}
