import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { barHarness, type BarHarness } from '../dock/testing';
import { showModel } from '../model/testing';
import { setFakeHandler } from '../native/fake';
import type { FakeProgram } from '../native/fakeDesktop';
import { RECENT_APPS_STORAGE_KEY } from '../state/stores';
import { tiles } from '../sync/testing';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const START_MENU = 'C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs';
const programs: FakeProgram[] = [
  { name: 'Từ điển Tiếng Việt', path: `${START_MENU}\\Từ điển Tiếng Việt.lnk`, process_name: 'tudien.exe', exe_path: 'C:\\Program Files\\TuDien\\tudien.exe' },
  { name: 'Visual Studio Code', path: `${START_MENU}\\Visual Studio Code.lnk`, process_name: 'Code.exe', exe_path: 'C:\\Program Files\\VS Code\\Code.exe' },
  { name: 'Paint', path: `${START_MENU}\\Paint.lnk`, process_name: 'mspaint.exe', exe_path: 'C:\\Windows\\System32\\mspaint.exe', noIcon: true },
];

async function started(recent: object[] = []): Promise<BarHarness> {
  const h = barHarness([{ hwnd: 1, title: 'Inbox - Mail', process_name: 'olk.exe' }, { hwnd: 2, title: 'Notes', process_name: 'notes.exe' }]);
  h.desktop.installed = programs;
  if (recent.length > 0) writeRecent(h, recent);
  await h.sync.firstFetch(null);
  return h;
}

const writeRecent = (h: BarHarness, recent: object[]) => h.storage.setItem(RECENT_APPS_STORAGE_KEY, JSON.stringify(recent));
const readRecent = (h: BarHarness): unknown => JSON.parse(h.storage.getItem(RECENT_APPS_STORAGE_KEY) ?? '[]');

/** "Open App": the window grows, two frames later the launcher opens. */
async function openLauncher(h: BarHarness): Promise<void> {
  h.launcher.open();
  h.runFrames(2);
  await vi.advanceTimersByTimeAsync(0);
}

const rowNames = (h: BarHarness) =>
  h.launcher.rows().map((row) => (row.kind === 'entry' ? row.entry.name : `run ${row.entry.cmd}`));

describe('opening and closing', () => {
  it('opens in the enlarged window with an empty query, asks for the installed list and the keyboard focus', async () => {
    const h = await started();
    await openLauncher(h);
    expect(h.sent('set_dock_expanded')).toEqual([{ expanded: true, barHeight: 165, position: 'top' }]);
    expect(h.launcher.isOpen()).toBe(true);
    expect(h.sent('list_installed_apps')).toHaveLength(1);
    expect(h.sent('shell:window_focus')).toHaveLength(1);
    expect(h.launcher.get()).toMatchObject({ query: '', selected: 0, installedArrived: true });
    expect(h.launcher.get().installed.map((e) => e.name)).toEqual(['Từ điển Tiếng Việt', 'Visual Studio Code', 'Paint']);
  });

  it('Escape closes it and shrinks the window one frame later', async () => {
    const h = await started();
    await openLauncher(h);
    expect(h.launcher.onKey('Escape')).toBe(true);
    expect(h.launcher.isOpen()).toBe(false);
    h.runFrames(1);
    expect(h.sent('set_dock_expanded').map((a) => a.expanded)).toEqual([true, false]);
  });

  it('the shortcut closes an open launcher', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.onShortcut(false);
    expect(h.launcher.isOpen()).toBe(false);
  });

  it('the shortcut that brings the dock window back waits while it is minimised, at most 2 s', async () => {
    const h = await started();
    h.sync.dockMinimized = true;
    h.launcher.onShortcut(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.sent('set_dock_expanded')).toEqual([]);
    h.sync.dockMinimized = false;
    await vi.advanceTimersByTimeAsync(60);
    expect(h.sent('set_dock_expanded')).toHaveLength(1);
    h.runFrames(2);
    h.launcher.onShortcut(true);
    h.runFrames(2);
    h.sync.restoring = true;
    h.launcher.onShortcut(true);
    await vi.advanceTimersByTimeAsync(2100);
    expect(h.sent('set_dock_expanded').map((a) => a.expanded)).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(100);
    expect(h.sent('set_dock_expanded').map((a) => a.expanded)).toEqual([true, false, true]);
  });

  it('a failing installed list leaves the loading state; recent, quick-launch and run rows still work', async () => {
    const h = await started();
    setFakeHandler('list_installed_apps', () => {
      throw new Error('no catalogue');
    });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await openLauncher(h);
    expect(log).toHaveBeenCalledWith('list_installed_apps error:', expect.any(Error));
    expect(h.launcher.get().installedArrived).toBe(false);
    h.launcher.setQuery('note');
    expect(rowNames(h)).toEqual(['Notepad', 'run note']);
    log.mockRestore();
  });
});

describe('keys and rows', () => {
  it('arrow keys wrap, hovering selects, a new query selects the first row again', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.setQuery('e');
    const count = h.launcher.rows().length;
    h.launcher.onKey('ArrowUp');
    expect(h.launcher.get().selected).toBe(count - 1);
    h.launcher.onKey('ArrowDown');
    expect(h.launcher.get().selected).toBe(0);
    h.launcher.hover(2);
    expect(h.launcher.get().selected).toBe(2);
    h.launcher.setQuery('ex');
    expect(h.launcher.get().selected).toBe(0);
  });

  it('asks once for the icons of path commands; a failed request is asked again later', async () => {
    const h = await started([{ name: 'Paint', cmd: programs[2]!.path }]);
    let fail = true;
    setFakeHandler('get_app_icons', (args) => {
      if (fail) throw new Error('busy');
      return h.desktop.handlers().get_app_icons?.(args);
    });
    await openLauncher(h);
    expect(h.sent('get_app_icons')).toEqual([{ paths: [programs[2]!.path] }]);
    await vi.advanceTimersByTimeAsync(0);
    fail = false;
    h.launcher.setQuery('code');
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent('get_app_icons').at(-1)).toEqual({ paths: [programs[1]!.path, programs[2]!.path] });
    expect(Object.keys(h.launcher.get().icons)).toEqual([programs[1]!.path]);
    h.launcher.setQuery('cod');
    expect(h.sent('get_app_icons')).toHaveLength(2);
  });
});

describe('launching', () => {
  it('a name typed without its accents, Enter: the program starts and its window is the shown view', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.setQuery('tieng viet');
    expect(rowNames(h)).toEqual(['Từ điển Tiếng Việt', 'run tieng viet']);
    h.launcher.onKey('Enter');
    expect(h.launcher.isOpen()).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.launcher.isOpen()).toBe(false);
    expect(h.sent('launch_program_at')).toEqual([{ cmd: programs[0]!.path, topBarHeight: 165, position: 'top' }]);
    const launched = h.desktop.windows.at(-1)!.hwnd;
    expect(showModel(h.store.get())).toBe(`view ${launched} ; strip 1~ 2 ; alone ${launched}@2`);
    expect(h.sent('minimize_window')).toEqual([{ targetHwnd: 1 }]);
    expect(tiles()).toEqual([]);
    expect(readRecent(h)).toEqual([{ name: 'Từ điển Tiếng Việt', cmd: programs[0]!.path }]);
    expect(h.sync.launching).toBe(false);
    expect(h.sync.busy).toBe(false);
  });

  it('the typed text runs as a command when nothing else matches', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.setQuery('  C:\\Tools\\thing.exe ');
    expect(rowNames(h)).toEqual(['run C:\\Tools\\thing.exe']);
    h.launcher.enter();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent('launch_program_at')[0]?.cmd).toBe('C:\\Tools\\thing.exe');
    expect(h.store.get().tiledWindows.map((w) => w.process_name)).toEqual(['thing.exe']);
  });

  it('a launch that places no window only refreshes the list; the view stays', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.setQuery('nothing-here');
    h.launcher.enter();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent('launch_program_at')).toHaveLength(1);
    expect(showModel(h.store.get())).toBe('view 1 ; strip 2');
    expect(h.sent('minimize_window')).toEqual([]);
  });

  it('Enter with an empty query launches the first recent entry, or nothing without one', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.enter();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent('launch_program_at')).toEqual([]);
    writeRecent(h, [{ name: 'Notepad', cmd: 'notepad' }]);
    h.launcher.close();
    await openLauncher(h);
    h.launcher.enter();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent('launch_program_at').map((a) => a.cmd)).toEqual(['notepad']);
  });

  it('launching "notepad" twice keeps one recent entry; at most 12 are kept', async () => {
    const h = await started(Array.from({ length: 12 }, (_, i) => ({ name: `App ${i}`, cmd: `app${i}` })));
    for (let i = 0; i < 2; i++) {
      await openLauncher(h);
      h.launcher.setQuery('notepad');
      h.launcher.choose({ kind: 'entry', entry: { name: 'Notepad', cmd: 'notepad' }, recent: false });
      await vi.advanceTimersByTimeAsync(0);
    }
    const recent = readRecent(h) as Array<{ name: string }>;
    expect(recent).toHaveLength(12);
    expect(recent.filter((e) => e.name === 'Notepad')).toHaveLength(1);
    expect(recent[0]).toEqual({ name: 'Notepad', cmd: 'notepad' });
  });

  it('an open window matching the query is not a result: Enter launches a new program', async () => {
    const h = await started();
    await openLauncher(h);
    h.launcher.setQuery('notes');
    expect(rowNames(h)).toEqual(['run notes']);
    h.launcher.enter();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent('launch_program_at')).toMatchObject([{ cmd: 'notes' }]);
    expect(h.launcher.isOpen()).toBe(false);
  });
});
