// The launcher's search as pure functions: folding, the score of a name, the ranked results
// over recent launches, quick-launch entries and installed programs, the open windows that
// match, the rows with the run-command row, and which icons to fetch.
import { t, type TranslationKey } from '../i18n';
import type { RecentApp } from '../state/stores';

/** What `launch_program_at` receives: a program path, a command name, or whatever was typed. */
export type LaunchEntry = RecentApp;

export const MAX_RESULTS = 8;

interface QuickLaunch {
  name: string | { key: TranslationKey };
  cmd: string;
  emoji: string;
}

const QUICK_LAUNCH: readonly QuickLaunch[] = [
  { name: 'Notepad', cmd: 'notepad', emoji: '\u{1F4DD}' },
  { name: { key: 'preset.calculator' }, cmd: 'calc', emoji: '\u{1F522}' },
  { name: 'File Explorer', cmd: 'explorer', emoji: '\u{1F4C1}' },
  { name: 'Microsoft Edge', cmd: 'msedge', emoji: '\u{1F310}' },
  { name: 'CMD Terminal', cmd: 'cmd', emoji: '\u{1F4BB}' },
  { name: 'Task Manager', cmd: 'taskmgr', emoji: '\u2699\uFE0F' },
];

/** The six quick-launch entries in the current language, with their emoji. */
export function quickLaunchEntries(): Array<LaunchEntry & { emoji: string }> {
  return QUICK_LAUNCH.map((q) => ({ name: typeof q.name === 'string' ? q.name : t(q.name.key), cmd: q.cmd, emoji: q.emoji }));
}

export function quickLaunchEmoji(cmd: string): string | null {
  const lowered = cmd.toLowerCase();
  return QUICK_LAUNCH.find((q) => q.cmd === lowered)?.emoji ?? null;
}

// ---- Matching -------------------------------------------------------------------------------

/** Lower case, accents removed, "đ" as "d": Vietnamese and accented names match unaccented queries. */
export function fold(text: string): string {
  return text
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/đ/g, 'd');
}

const words = (folded: string): string[] => folded.split(/[\s\-_.()]+/).filter((w) => w !== '');

/** Smaller is better; null when the name does not match the folded query. */
export function score(name: string, query: string): number | null {
  const folded = fold(name);
  if (folded === query) return 0;
  if (folded.startsWith(query)) return 1;
  const parts = words(folded);
  if (parts.some((w) => w.startsWith(query))) return 2;
  if (folded.includes(query)) return 3;
  if (query.length >= 2 && parts.map((w) => w[0]).join('').startsWith(query)) return 4;
  return null;
}

export interface LaunchSources {
  recent: readonly LaunchEntry[];
  quick: readonly LaunchEntry[];
  installed: readonly LaunchEntry[];
}

/** The best eight entries for the query: by score, then in source order; a name is listed once. */
export function searchEntries(query: string, sources: LaunchSources): LaunchEntry[] {
  const q = fold(query.trim());
  if (q === '') return [];
  const taken = new Set<string>();
  const matches: Array<{ entry: LaunchEntry; score: number; seq: number }> = [];
  for (const entry of [...sources.recent, ...sources.quick, ...sources.installed]) {
    const name = entry.name.toLowerCase();
    if (taken.has(name)) continue;
    taken.add(name);
    const s = score(entry.name, q);
    if (s !== null) matches.push({ entry, score: s, seq: matches.length });
  }
  matches.sort((a, b) => a.score - b.score || a.seq - b.seq);
  return matches.slice(0, MAX_RESULTS).map((m) => m.entry);
}

// ---- Rows -----------------------------------------------------------------------------------

// Open windows are not results: the launcher launches a new program (its title says so), and
// switching to an open window is the strip's work.
export type LauncherRow =
  | { kind: 'entry'; entry: LaunchEntry; recent: boolean }
  | { kind: 'command'; entry: LaunchEntry };

export const isRecentCommand = (cmd: string, recent: readonly LaunchEntry[]): boolean =>
  recent.some((r) => r.cmd.toLowerCase() === cmd.toLowerCase());

/** The rows for a query: the ranked entries (at most eight) and the run-command row; none for an empty query. */
export function launcherRows(query: string, sources: LaunchSources): LauncherRow[] {
  const typed = query.trim();
  if (typed === '') return [];
  return [
    ...searchEntries(typed, sources).map((entry): LauncherRow => ({ kind: 'entry', entry, recent: isRecentCommand(entry.cmd, sources.recent) })),
    { kind: 'command', entry: { name: typed, cmd: typed } },
  ];
}

/** The next selected row with wrap-around. */
export function moveSelection(selected: number, delta: number, count: number): number {
  if (count <= 0) return 0;
  return (((selected + delta) % count) + count) % count;
}

/** Commands that are paths ("\" or "/") and whose icon was not requested yet, each once. */
export function iconRequests(rows: readonly LauncherRow[], recent: readonly LaunchEntry[], requested: ReadonlySet<string>): string[] {
  const commands = [...rows.flatMap((row) => (row.kind === 'entry' ? [row.entry.cmd] : [])), ...recent.map((r) => r.cmd)];
  return [...new Set(commands.filter((cmd) => /[\\/]/.test(cmd) && !requested.has(cmd)))];
}

export type EntryIcon = { kind: 'image'; src: string } | { kind: 'emoji'; emoji: string } | { kind: 'generic' };

/** The fetched image; else a quick-launch command's emoji; else the generic application icon. */
export function entryIcon(cmd: string, icons: Readonly<Record<string, string>>): EntryIcon {
  // Any text can be a command ("constructor" too): only the map's own entries are icons.
  const src = Object.prototype.hasOwnProperty.call(icons, cmd) ? icons[cmd] : undefined;
  if (typeof src === 'string' && src !== '') return { kind: 'image', src };
  const emoji = quickLaunchEmoji(cmd);
  return emoji ? { kind: 'emoji', emoji } : { kind: 'generic' };
}
