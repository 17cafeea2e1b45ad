// Recent launches derived from windows closed through the dock; the launcher reads the
// same store.
import type { KeyValueStorage } from '../state/storage';
import { readRecentApps, writeRecentApps, type RecentApp } from '../state/stores';

export function recentFromClosedWindow(exePath: string | null | undefined): RecentApp | null {
  const path = (exePath ?? '').trim();
  if (path === '') return null;
  if (/\\(windowsapps|systemapps)\\/i.test(path)) return null;
  const file = path.split(/[\\/]/).pop() ?? '';
  const name = file.replace(/\.exe$/i, '');
  if (name === '') return null;
  if (name.toLowerCase() === 'explorer') return { name: 'File Explorer', cmd: 'explorer' };
  return { name: name.charAt(0).toUpperCase() + name.slice(1), cmd: path };
}

/** Puts an entry first; older entries with the same command or name (any case) go; at most 12. */
export function pushRecent(storage: KeyValueStorage, entry: RecentApp): void {
  const same = (other: RecentApp) =>
    other.cmd.toLowerCase() === entry.cmd.toLowerCase() || other.name.toLowerCase() === entry.name.toLowerCase();
  writeRecentApps(storage, [entry, ...readRecentApps(storage).filter((other) => !same(other))]);
}
