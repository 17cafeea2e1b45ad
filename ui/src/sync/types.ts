// The vocabulary of the desktop synchronisation: timings, native records, what it needs from
// the interface, and small helpers on handles and cards.
import type { TranslationValues } from '../i18n';
import type { DockEntry, DockModel } from '../model';
import type { PageCommand } from '../native/commands';
import type { WindowInfo } from '../native/types';
import type { DockStore } from '../state/dockStore';
import type { Settings } from '../state/settings';
import type { KeyValueStorage } from '../state/storage';
import type { LockBook } from './locks';

export type Invoke = <T>(command: PageCommand, args?: Record<string, unknown>) => Promise<T>;

/** Intervals and limits of the synchronisation (milliseconds). */
export const SYNC_TIMINGS = {
  statusPoll: 250,
  foregroundPoll: 300,
  foregroundGiveUp: 3000,
  dockMinimisedPoll: 500,
  dockMinimisedTest: 40,
  watchdog: 2000,
  busyTimeout: 15_000,
  splitDragTimeout: 15_000,
  overlapRetileWindow: 2500,
  autoJoinLock: 700,
  lockPoll: 1000,
  restoreSettle: 200,
  expandAgain1: 350,
  expandAgain2: 900,
} as const;

export interface TileReply {
  ok: boolean;
  thumbnails?: Record<string, string> | null;
}

export interface WindowStatus {
  hwnd: number;
  is_closed: boolean;
  is_minimized: boolean;
  is_maximized: boolean;
  is_fullscreen: boolean;
  is_pointer_down: boolean;
  is_overlapping_dock: boolean;
}

export interface WindowsChanged {
  live_hwnds?: number[];
  added_items?: WindowInfo[];
}

export interface ShownView {
  windows: DockEntry[];
  split2: DockModel['split2Orientation'];
  variant: DockModel['split3Variant'];
}

export interface OpenRequest {
  card: DockEntry;
  operation: number;
  shrinkWhenEmpty: boolean;
}

/** What the synchronisation needs from the interface (bar, split drag, launcher). */
export interface SyncUi {
  /** A notice of the catalogue by its key; the bar translates it and picks its kind. */
  showNotice(key: string, values?: TranslationValues): void;
  /** Shrinks the dock window back to its bar. */
  shrinkDock(): void;
  /** The launcher, the settings panel or a context menu is open. */
  isPanelOpen(): boolean;
  /** A split drag runs, and since when. */
  splitDragStartedAt(): number | null;
  /** Drops a split drag without any command (dock minimised, watchdog). */
  cancelSplitDrag(): void;
  setRefreshing(spinning: boolean): void;
  /** The sorted handles of the view collapsed by Collapse ("Open last"). */
  rememberCollapsed(handles: number[]): void;
  /** The first list of windows arrived: until then the bar is loading, not empty. */
  windowsListed(): void;
}

export const inertUi: SyncUi = {
  showNotice: () => undefined,
  shrinkDock: () => undefined,
  isPanelOpen: () => false,
  splitDragStartedAt: () => null,
  cancelSplitDrag: () => undefined,
  setRefreshing: () => undefined,
  rememberCollapsed: () => undefined,
  windowsListed: () => undefined,
};

export interface SyncOptions {
  invoke: Invoke;
  store: DockStore;
  settings: () => Settings;
  storage: KeyValueStorage;
  locks?: LockBook;
  ui?: Partial<SyncUi>;
  now?: () => number;
  /** The dock window's minimised state (the shell's window state). */
  isDockMinimized?: () => Promise<boolean>;
}

export const positive = (hwnds: Iterable<number>): number[] => [...hwnds].filter((h) => h > 0);
export const unique = (hwnds: Iterable<number>): number[] => [...new Set(hwnds)];
export const lower = (text: string | null | undefined): string => (text ?? '').toLowerCase();
export const ignore = () => undefined;

/** The same windows in the same order. */
export const sameHandles = (a: readonly { hwnd: number }[], b: readonly { hwnd: number }[]): boolean =>
  a.length === b.length && a.every((w, i) => w.hwnd === b[i]?.hwnd);

export function windowsOfCard(card: DockEntry): DockEntry[] {
  return card.is_group === true ? (card.group_items ?? []) : [card];
}

/** The positive handles of every window on screen or on a card (group members included). */
export function modelHandles(model: DockModel): Set<number> {
  return new Set(positive([...model.tiledWindows, ...model.dockWindows.flatMap(windowsOfCard)].map((w) => w.hwnd)));
}

export function holds(card: DockEntry, hwnd: number): boolean {
  return card.hwnd === hwnd || windowsOfCard(card).some((w) => w.hwnd === hwnd);
}
