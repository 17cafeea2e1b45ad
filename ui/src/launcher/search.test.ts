import { afterEach, describe, expect, it } from 'vitest';
import { setLanguage } from '../i18n';
import {
  entryIcon,
  fold,
  iconRequests,
  launcherRows,
  moveSelection,
  quickLaunchEntries,
  score,
  searchEntries,
  type LaunchEntry,
  type LauncherRow,
} from './search';

afterEach(() => setLanguage('en'));

const lnk = (name: string): LaunchEntry => ({ name, cmd: `C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\${name}.lnk` });
const recent: LaunchEntry[] = [lnk('Visual Studio Code'), { name: 'Notepad', cmd: 'notepad' }];
const installed: LaunchEntry[] = [
  lnk('Calculator Plus'),
  lnk('Café Menu'),
  lnk('Microsoft Edge'),
  lnk('Paint'),
  lnk('Steam'),
  lnk('Từ điển Tiếng Việt'),
  lnk('Visio'),
  lnk('Visual Studio Code'),
  lnk('VLC media player'),
];
const sources = () => ({ recent, quick: quickLaunchEntries(), installed });
const names = (query: string) => searchEntries(query, sources()).map((e) => e.name);

describe('folding and scores', () => {
  it.each<[string, string]>([
    ['Từ Điển Tiếng Việt', 'tu dien tieng viet'],
    ['Café', 'cafe'],
    ['ÅNGSTRÖM', 'angstrom'],
  ])('fold(%s) is %s', (text, folded) => {
    expect(fold(text)).toBe(folded);
  });

  it.each<[string, string, number | null]>([
    ['Paint', 'paint', 0],
    ['Paint 3D', 'paint', 1],
    ['Adobe Photoshop (Beta)', 'beta', 2],
    ['my-tool_v2.setup', 'v2', 2],
    ['Notepad++', 'pad', 3],
    ['Visual Studio Code', 'vs', 4],
    ['Visual Studio Code', 'vsc', 4],
    ['Visual Studio Code', 'v', 1],
    ['Google Chrome', 'g', 1],
    ['Mozilla Firefox', 'f', 2],
    ['Mozilla Firefox', 'x', 3],
    ['Mozilla Firefox', 'mfz', null],
    ['Excel', 'e', 1],
    ['Windows Terminal', 'wt', 4],
    ['Windows Terminal', 'tw', null],
  ])('score(%s, %s) is %s', (name, query, expected) => {
    expect(score(name, query)).toBe(expected);
  });
});

describe('ranking: queries and the order of their results', () => {
  it.each<[string, string, string[]]>([
    ['initials match a program (score 4)', 'vs', ['Visual Studio Code']],
    ['a name in both recent and installed is listed once, as the recent entry', 'visual', ['Visual Studio Code']],
    ['accents and "đ" folded: a Vietnamese name typed without accents', 'tieng viet', ['Từ điển Tiếng Việt']],
    ['a word of a Vietnamese name', 'dien', ['Từ điển Tiếng Việt']],
    ['case does not matter, accents neither', 'CAFE', ['Café Menu']],
    ['recent Notepad hides the quick-launch Notepad', 'note', ['Notepad']],
    ['ties in source order: quick launch before installed', 'calc', ['Calculator', 'Calculator Plus']],
    ['a word start beats a contained text', 'code', ['Visual Studio Code']],
    ['one letter: starts first (recent, then installed), then word starts', 'v', ['Visual Studio Code', 'Visio', 'VLC media player', 'Từ điển Tiếng Việt']],
    ['blanks around the query are ignored', '  paint ', ['Paint']],
    ['an empty query has no results', '   ', []],
    ['exact match first', 'steam', ['Steam']],
    ['the quick-launch edge entry wins the duplicate installed name', 'edge', ['Microsoft Edge']],
  ])('%s: "%s"', (_name, query, expected) => {
    expect(names(query)).toEqual(expected);
  });

  it('the quick-launch entry of the calculator is named in the interface language', () => {
    setLanguage('es');
    expect(quickLaunchEntries().map((e) => e.cmd)).toEqual(['notepad', 'calc', 'explorer', 'msedge', 'cmd', 'taskmgr']);
    expect(quickLaunchEntries()[1]?.name).not.toBe('Calculator');
  });

  it('more than eight matches show only the best eight, ties in source order', () => {
    const many = Array.from({ length: 11 }, (_, i) => lnk(`App ${String(i).padStart(2, '0')}`));
    const result = searchEntries('app', { recent: [], quick: [], installed: [lnk('Zapp'), ...many] }).map((e) => e.name);
    expect(result).toEqual(['App 00', 'App 01', 'App 02', 'App 03', 'App 04', 'App 05', 'App 06', 'App 07']);
  });
});

describe('the rows', () => {
  it('the entries with the recent tag, then the run-command row; no open window among them', () => {
    const show = (row: LauncherRow) => (row.kind === 'entry' ? `entry ${row.entry.name}${row.recent ? ' (recent)' : ''}` : `run ${row.entry.cmd}`);
    expect(launcherRows(' notepad ', sources()).map(show)).toEqual(['entry Notepad (recent)', 'run notepad']);
    expect(launcherRows('', sources())).toEqual([]);
  });

  it('at most eight results, and the run-command row after them', () => {
    const many = Array.from({ length: 11 }, (_, i) => lnk(`App ${String(i).padStart(2, '0')}`));
    const rows = launcherRows('app', { recent: [], quick: [], installed: many });
    expect(rows).toHaveLength(9);
    expect(rows.slice(0, 8).every((row) => row.kind === 'entry')).toBe(true);
    expect(rows[8]).toEqual({ kind: 'command', entry: { name: 'app', cmd: 'app' } });
  });
});

describe('selection and icons', () => {
  it.each<[number, number, number, number]>([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 0, 0],
  ])('from %i by %i over %i rows: %i', (selected, delta, count, expected) => {
    expect(moveSelection(selected, delta, count)).toBe(expected);
  });

  it('asks once for the icons of path commands among the results and recent entries', () => {
    const rows = launcherRows('paint', sources());
    const requested = new Set([lnk('Visual Studio Code').cmd]);
    expect(iconRequests(rows, recent, requested)).toEqual([lnk('Paint').cmd]);
    expect(iconRequests([{ kind: 'command', entry: { name: 'C:/x.exe', cmd: 'C:/x.exe' } }], [], new Set())).toEqual([]);
  });

  it('an icon is the fetched image, else the quick-launch emoji, else the generic icon', () => {
    expect(entryIcon('C:\\a.lnk', { 'C:\\a.lnk': 'data:image/png;base64,AA' })).toEqual({ kind: 'image', src: 'data:image/png;base64,AA' });
    expect(entryIcon('NOTEPAD', {})).toEqual({ kind: 'emoji', emoji: '\u{1F4DD}' });
    expect(entryIcon('C:\\b.lnk', {})).toEqual({ kind: 'generic' });
    expect(entryIcon('constructor', {})).toEqual({ kind: 'generic' });
  });
});
