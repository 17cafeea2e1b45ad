// The commands of the native command channel as the view knows them: name, the thread the
// native side runs them on, the arguments in decoding order, and whether a dock shell must bind
// them. A test checks this against the native command table (`nimbradock --command-table`), so
// the two sides cannot drift.

export type ArgType =
  | 'handle'
  | 'handles'
  | 'int'
  | 'bool'
  | 'text'
  | 'texts'
  | 'position'
  | 'rect'
  | 'tileSlots'
  | 'firebaseConfig';

export interface ArgDeclaration {
  readonly key: string;
  readonly type: ArgType;
  readonly optional?: true;
}

export interface CommandDeclaration {
  readonly runs: 'main' | 'worker';
  readonly args: readonly ArgDeclaration[];
  // A row of the shell around the page (its window, display, browser, run loop, updater): it
  // answers only where a dock shell bound it.
  readonly needsShell?: true;
}

export const COMMANDS = {
  set_dock_position: { runs: 'main', args: [{ key: 'position', type: 'position' }, { key: 'barSize', type: 'int', optional: true }] },
  set_dock_sizes: { runs: 'main', args: [{ key: 'height', type: 'int' }, { key: 'width', type: 'int' }] },
  set_dock_appbar: { runs: 'worker', args: [{ key: 'enabled', type: 'bool' }, { key: 'position', type: 'position', optional: true }] },
  set_dock_expanded: { runs: 'main', args: [{ key: 'expanded', type: 'bool' }, { key: 'barHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }] },
  set_dock_fullscreen_overlay: { runs: 'main', args: [{ key: 'fullscreen', type: 'bool' }, { key: 'barHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }] },
  set_dock_covered_by_fullscreen: { runs: 'main', args: [{ key: 'covered', type: 'bool' }, { key: 'targetHwnd', type: 'handle', optional: true }] },
  set_dock_toast_rect: { runs: 'main', args: [{ key: 'rect', type: 'rect', optional: true }] },
  dock_manager_to_top: { runs: 'main', args: [{ key: 'barHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }] },
  minimize_manager: { runs: 'main', args: [] },
  close_manager: { runs: 'main', args: [] },
  set_tray_mode: { runs: 'main', args: [{ key: 'enabled', type: 'bool' }, { key: 'toggleLabel', type: 'text', optional: true }, { key: 'quitLabel', type: 'text', optional: true }] },
  set_shortcut: { runs: 'main', args: [{ key: 'action', type: 'text' }, { key: 'shortcut', type: 'text', optional: true }] },
  start_screen_snip: { runs: 'main', args: [] },
  start_screen_record: { runs: 'main', args: [] },
  get_autostart: { runs: 'main', args: [] },
  set_autostart: { runs: 'main', args: [{ key: 'enabled', type: 'bool' }] },
  get_windows: { runs: 'worker', args: [{ key: 'includeThumbnails', type: 'bool', optional: true }] },
  capture_window_thumbnails: { runs: 'worker', args: [{ key: 'hwnds', type: 'handles' }] },
  activate_window: { runs: 'worker', args: [{ key: 'targetHwnd', type: 'handle' }] },
  minimize_window: { runs: 'main', args: [{ key: 'targetHwnd', type: 'handle' }] },
  close_window: { runs: 'main', args: [{ key: 'targetHwnd', type: 'handle' }] },
  minimize_all_app_windows: { runs: 'worker', args: [] },
  get_foreground_app_window: { runs: 'main', args: [] },
  get_topmost_visible_app_window: { runs: 'main', args: [] },
  get_window_z_order: { runs: 'main', args: [{ key: 'hwnds', type: 'handles' }] },
  get_window_slots: { runs: 'worker', args: [{ key: 'hwnds', type: 'handles' }, { key: 'topBarHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }] },
  tile_windows_layout: { runs: 'worker', args: [{ key: 'slots', type: 'tileSlots' }, { key: 'topBarHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }, { key: 'minimizeHwnds', type: 'handles', optional: true }, { key: 'captureHwnds', type: 'handles', optional: true }, { key: 'zOrder', type: 'handles', optional: true }] },
  activate_and_tile_below: { runs: 'worker', args: [{ key: 'targetHwnd', type: 'handle' }, { key: 'topBarHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }, { key: 'minimizeHwnds', type: 'handles', optional: true }, { key: 'captureHwnds', type: 'handles', optional: true }] },
  expand_windows_to_work_area: { runs: 'worker', args: [{ key: 'slots', type: 'tileSlots' }] },
  check_tiled_windows_status: { runs: 'worker', args: [{ key: 'hwnds', type: 'handles' }] },
  list_installed_apps: { runs: 'worker', args: [] },
  get_app_icons: { runs: 'worker', args: [{ key: 'paths', type: 'texts' }] },
  launch_program_at: { runs: 'worker', args: [{ key: 'cmd', type: 'text' }, { key: 'topBarHeight', type: 'int', optional: true }, { key: 'position', type: 'position', optional: true }] },
  start_browser_google_auth: { runs: 'worker', args: [{ key: 'config', type: 'firebaseConfig' }] },
  cancel_browser_google_auth: { runs: 'main', args: [] },
  'shell:app_version': { runs: 'main', args: [] },
  'shell:desktop_kind': { runs: 'main', args: [] },
  'shell:window_show': { runs: 'main', args: [], needsShell: true },
  'shell:window_hide': { runs: 'main', args: [], needsShell: true },
  'shell:window_focus': { runs: 'main', args: [], needsShell: true },
  'shell:window_minimize': { runs: 'main', args: [], needsShell: true },
  'shell:window_is_minimized': { runs: 'main', args: [], needsShell: true },
  'shell:window_set_position': { runs: 'main', args: [{ key: 'x', type: 'int' }, { key: 'y', type: 'int' }], needsShell: true },
  'shell:window_set_size': { runs: 'main', args: [{ key: 'width', type: 'int' }, { key: 'height', type: 'int' }], needsShell: true },
  'shell:window_set_always_on_top': { runs: 'main', args: [{ key: 'alwaysOnTop', type: 'bool' }], needsShell: true },
  'shell:window_set_ignore_cursor_events': { runs: 'main', args: [{ key: 'ignore', type: 'bool' }], needsShell: true },
  'shell:monitors': { runs: 'main', args: [], needsShell: true },
  'shell:open_url': { runs: 'main', args: [{ key: 'url', type: 'text' }], needsShell: true },
  'shell:exit': { runs: 'main', args: [{ key: 'code', type: 'int', optional: true }], needsShell: true },
  'shell:relaunch': { runs: 'main', args: [], needsShell: true },
  'shell:updater_check': { runs: 'main', args: [{ key: 'timeoutMs', type: 'int' }], needsShell: true },
  'shell:updater_install': { runs: 'main', args: [], needsShell: true },
  'sim:drag_window': { runs: 'main', args: [{ key: 'hwnd', type: 'handle' }, { key: 'by', type: 'rect' }] },
} as const satisfies Record<string, CommandDeclaration>;

export type CommandName = keyof typeof COMMANDS;

/** The rows of the shell around the page: its window, the program, the browser, the updater. */
export type ShellCommandName = Extract<CommandName, `shell:${string}`>;

/**
 * Every command the page may send over the channel; anything else fails to compile. The simulated
 * desktop's rows are for tests and tools that play its user, never for the page.
 */
export type PageCommand = Exclude<CommandName, `sim:${string}`>;

/** The shell command's name without its `shell:` prefix. */
export type ShellCommandSuffix = ShellCommandName extends `shell:${infer Name}` ? Name : never;

const PAGE_COMMANDS: ReadonlySet<string> = new Set<string>(Object.keys(COMMANDS).filter((name) => !name.startsWith('sim:')));

/** Whether a name read at run time (a handler table, a recorded call) is a command of the page. */
export function isPageCommand(name: string): name is PageCommand {
  return PAGE_COMMANDS.has(name);
}
