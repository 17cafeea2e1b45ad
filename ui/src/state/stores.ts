// The three further stores of the view: saved dock layout, locked views, recent launches.
import type { SavedLayout, SavedLayoutEntry } from '../model';
import type { TileSlot } from '../native/types';
import { readJson, writeJson, type KeyValueStorage } from './storage';

export const LAYOUT_STORAGE_KEY = 'nimbraos-dock-layout-v1';
export const LOCKED_VIEWS_STORAGE_KEY = 'nimbraos-locked-views-v1';
export const RECENT_APPS_STORAGE_KEY = 'nimbraos-recent-apps';
export const RECENT_APPS_LIMIT = 12;

// ---- Saved dock layout --------------------------------------------------------------------

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** Reads the saved layout; anything whose `entries` is not a list reads as absent (null). */
export function parseSavedLayout(raw: unknown): SavedLayout | null {
  if (!isObject(raw) || !Array.isArray(raw.entries)) return null;
  const shownIndex = Number.isInteger(raw.shownIndex) ? (raw.shownIndex as number) : null;
  return { entries: raw.entries as SavedLayoutEntry[], shownIndex };
}

export function readSavedLayout(storage: KeyValueStorage): SavedLayout | null {
  return parseSavedLayout(readJson(storage, LAYOUT_STORAGE_KEY));
}

export function writeSavedLayout(storage: KeyValueStorage, layout: SavedLayout): void {
  writeJson(storage, LAYOUT_STORAGE_KEY, layout);
}

// ---- Locked views -------------------------------------------------------------------------

export interface LockedView {
  slots: TileSlot[];
  /** Window handles, topmost first; absent for a view stored as a bare list of slots. */
  zTop?: number[];
  /**
   * The app key of each slot's window, in slot order: how the lock finds its windows again
   * once their handles changed (the programs were closed and opened again). Absent when a
   * window had no app key, and in stores written before.
   */
  apps?: string[];
}

export type LockedViews = Record<string, LockedView>;

function isSlot(value: unknown): value is TileSlot {
  if (!isObject(value)) return false;
  return ['hwnd', 'x_pct', 'y_pct', 'w_pct', 'h_pct'].every((key) => typeof value[key] === 'number');
}

function parseLockedView(value: unknown): LockedView | null {
  if (Array.isArray(value)) return { slots: value.filter(isSlot) };
  if (!isObject(value) || !Array.isArray(value.slots)) return null;
  const stored: unknown[] = value.slots;
  const apps = Array.isArray(value.apps) && value.apps.length === stored.length ? (value.apps as unknown[]) : null;
  const view: LockedView = { slots: stored.filter(isSlot) };
  if (Array.isArray(value.zTop)) view.zTop = value.zTop.filter((h): h is number => typeof h === 'number');
  // App keys stay paired with their slots: a slot dropped as malformed takes its key along.
  const keys = apps?.filter((_, i) => isSlot(stored[i])) ?? [];
  if (apps && keys.every((k) => typeof k === 'string' && k !== '')) view.apps = keys as string[];
  return view;
}

/** Reads the locked views; a store that is not an object (a top-level list too) reads as empty. */
export function parseLockedViews(raw: unknown): LockedViews {
  if (!isObject(raw)) return {};
  const views: LockedViews = {};
  for (const [key, value] of Object.entries(raw)) {
    const view = parseLockedView(value);
    if (view) views[key] = view;
  }
  return views;
}

export function readLockedViews(storage: KeyValueStorage): LockedViews {
  return parseLockedViews(readJson(storage, LOCKED_VIEWS_STORAGE_KEY));
}

export function writeLockedViews(storage: KeyValueStorage, views: LockedViews): void {
  writeJson(storage, LOCKED_VIEWS_STORAGE_KEY, views);
}

// ---- Recent launches ----------------------------------------------------------------------

export interface RecentApp {
  name: string;
  cmd: string;
}

export function parseRecentApps(raw: unknown): RecentApp[] {
  if (!Array.isArray(raw)) return [];
  const apps: RecentApp[] = [];
  for (const entry of raw as unknown[]) {
    if (!isObject(entry) || typeof entry.name !== 'string' || typeof entry.cmd !== 'string') continue;
    apps.push({ name: entry.name, cmd: entry.cmd });
    if (apps.length === RECENT_APPS_LIMIT) break;
  }
  return apps;
}

export function readRecentApps(storage: KeyValueStorage): RecentApp[] {
  return parseRecentApps(readJson(storage, RECENT_APPS_STORAGE_KEY));
}

export function writeRecentApps(storage: KeyValueStorage, apps: readonly RecentApp[]): void {
  writeJson(storage, RECENT_APPS_STORAGE_KEY, apps.slice(0, RECENT_APPS_LIMIT));
}
