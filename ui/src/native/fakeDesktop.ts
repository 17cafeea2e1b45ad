// A small desktop behind the in-memory fake: windows with show states, a z-order, a
// foreground window, slots from the last tiling, and the window events the native watcher
// would send. Unit tests drive it step by step; the dev server uses it as a demo desktop.
import { emitFakeEvent, installFake, type FakeHandlers } from './fake';
import { FakeShortcuts } from './fakeShortcuts';
import type { TileSlot, WindowInfo } from './types';

export interface FakeWindow extends WindowInfo {
  closed: boolean;
  /** The slot the last tiling gave it, as fractions of the tiling area. */
  slot: TileSlot | null;
  /** Stays maximised when tiled (a window that cannot be restored, or re-maximises itself). */
  keepsMaximized?: boolean;
  is_fullscreen?: boolean;
  pointerDown?: boolean;
  overlapsDock?: boolean;
  /** close_window answers false (the elevation barrier). */
  refusesClose?: boolean;
}

/** A program of the fake Start menu: what `list_installed_apps` lists and `launch_program_at` starts. */
export interface FakeProgram {
  /** The shortcut's name and path, as `list_installed_apps` answers them. */
  name: string;
  path: string;
  /** The window the program opens. */
  process_name: string;
  exe_path: string;
  title?: string;
  /** `get_app_icons` has no icon for it. */
  noIcon?: boolean;
}

/** What the quick-launch commands start. */
const COMMAND_PROGRAMS: Record<string, { process_name: string; exe_path: string; title: string }> = {
  notepad: { process_name: 'Notepad.exe', exe_path: 'C:\\Windows\\System32\\notepad.exe', title: 'Untitled - Notepad' },
  calc: { process_name: 'CalculatorApp.exe', exe_path: 'C:\\Program Files\\WindowsApps\\Calculator\\CalculatorApp.exe', title: 'Calculator' },
  explorer: { process_name: 'explorer.exe', exe_path: 'C:\\Windows\\explorer.exe', title: 'This PC' },
  msedge: { process_name: 'msedge.exe', exe_path: 'C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe', title: 'New tab - Microsoft Edge' },
  cmd: { process_name: 'cmd.exe', exe_path: 'C:\\Windows\\System32\\cmd.exe', title: 'Command Prompt' },
  taskmgr: { process_name: 'Taskmgr.exe', exe_path: 'C:\\Windows\\System32\\Taskmgr.exe', title: 'Task Manager' },
};

function commandProgram(cmd: string): (typeof COMMAND_PROGRAMS)[string] | null {
  const name = cmd.toLowerCase().replace(/\.exe$/, '');
  return Object.prototype.hasOwnProperty.call(COMMAND_PROGRAMS, name) ? (COMMAND_PROGRAMS[name] ?? null) : null;
}

export interface FakeDesktopOptions {
  windows?: Array<Partial<WindowInfo> & { hwnd: number }>;
  /** The programs of the Start menu. */
  installed?: FakeProgram[];
  /** Picture data URLs; the default is a small SVG per window. */
  pictures?: boolean;
  /** Emits "os-windows-changed" by itself this long after a window opens or closes (dev demo). */
  autoEmitMs?: number | null;
}

function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

const HUES = [205, 150, 275, 25, 340, 95, 185, 45];

export function demoIcon(name: string, hwnd: number): string {
  const hue = HUES[hwnd % HUES.length] ?? 205;
  const letter = (name.trim()[0] ?? '?').toUpperCase();
  return svgDataUrl(
    `<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32"><defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="hsl(${hue},85%,62%)"/><stop offset="1" stop-color="hsl(${hue + 30},75%,42%)"/></linearGradient></defs><rect x="2" y="2" width="28" height="28" rx="7" fill="url(#g)"/><text x="16" y="21.5" font-family="Segoe UI,Arial,sans-serif" font-size="15" font-weight="700" fill="#fff" text-anchor="middle">${letter}</text></svg>`,
  );
}

export function demoThumbnail(title: string, hwnd: number): string {
  const hue = HUES[hwnd % HUES.length] ?? 205;
  const lines = Array.from({ length: 6 }, (_, i) => `<rect x="24" y="${52 + i * 16}" width="${120 + ((hwnd * 37 + i * 53) % 130)}" height="7" rx="3.5" fill="hsl(${hue},25%,${78 - i * 2}%)"/>`).join('');
  const safe = title.replace(/[<>&"]/g, '');
  return svgDataUrl(
    `<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200" viewBox="0 0 320 200"><rect width="320" height="200" fill="hsl(${hue},30%,96%)"/><rect width="320" height="28" fill="hsl(${hue},55%,48%)"/><circle cx="14" cy="14" r="4" fill="#fff" opacity=".8"/><text x="28" y="18.5" font-family="Segoe UI,Arial,sans-serif" font-size="11" fill="#fff">${safe}</text><rect x="0" y="28" width="14" height="172" fill="hsl(${hue},25%,88%)"/>${lines}<rect x="214" y="50" width="86" height="60" rx="6" fill="hsl(${hue},60%,80%)"/><rect x="214" y="122" width="86" height="40" rx="6" fill="hsl(${hue + 40},55%,84%)"/></svg>`,
  );
}

export class FakeDesktop {
  windows: FakeWindow[] = [];
  /** Handles, topmost first. */
  zOrder: number[] = [];
  foreground = 0;
  dockMinimized = false;
  /** tile_windows_layout and activate_and_tile_below answer {ok: false}. */
  refuseTiling = false;
  /** Tiling commands never answer. */
  hangTiling = false;
  /** Delay of tiling replies in ms (0: next microtask). */
  tileDelayMs = 0;
  installed: FakeProgram[];
  /** How long a launched program takes to show its window (ms). */
  launchDelayMs = 0;
  /** Every launch_program_at command text, as received. */
  launched: string[] = [];
  /** The global shortcuts and the autostart registration. */
  readonly shell = new FakeShortcuts();
  private announced = new Set<number>();
  private readonly pictures: boolean;
  private readonly autoEmitMs: number | null;
  private autoEmitTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(options: FakeDesktopOptions = {}) {
    this.pictures = options.pictures ?? false;
    this.autoEmitMs = options.autoEmitMs ?? null;
    this.installed = options.installed ?? [];
    for (const win of options.windows ?? []) this.open(win, { silent: true });
    // The given windows are listed topmost first.
    this.zOrder = (options.windows ?? []).map((w) => w.hwnd);
    this.announced = new Set(this.live().map((w) => w.hwnd));
  }

  /** Installs this desktop as the fake's command handlers. */
  install(extra: FakeHandlers = {}): this {
    installFake({ handlers: { ...this.handlers(), ...extra } });
    return this;
  }

  live(): FakeWindow[] {
    return this.zOrder.map((h) => this.get(h)).filter((w): w is FakeWindow => !!w && !w.closed);
  }

  get(hwnd: number): FakeWindow | undefined {
    return this.windows.find((w) => w.hwnd === hwnd);
  }

  info(hwnd: number): WindowInfo {
    const w = this.get(hwnd);
    if (!w) throw new Error(`no window ${hwnd}`);
    return this.record(w, true);
  }

  private record(w: FakeWindow, withThumbnail: boolean): WindowInfo {
    return {
      hwnd: w.hwnd,
      title: w.title,
      process_name: w.process_name,
      is_minimized: w.is_minimized,
      is_maximized: w.is_maximized,
      is_active: w.hwnd === this.foreground,
      is_elevated: w.is_elevated,
      icon_base64: w.icon_base64,
      thumbnail_base64: withThumbnail ? w.thumbnail_base64 : null,
      exe_path: w.exe_path,
    };
  }

  // ---- What the user does outside the dock --------------------------------------------------

  open(partial: Partial<WindowInfo> & { hwnd: number }, options: { silent?: boolean } = {}): FakeWindow {
    const name = partial.process_name ?? `app${partial.hwnd}.exe`;
    const title = partial.title ?? `${name.replace(/\.exe$/i, '')} ${partial.hwnd}`;
    const win: FakeWindow = {
      title,
      process_name: name,
      is_minimized: false,
      is_maximized: false,
      is_active: false,
      is_elevated: false,
      icon_base64: this.pictures ? demoIcon(name, partial.hwnd) : null,
      thumbnail_base64: this.pictures ? demoThumbnail(title, partial.hwnd) : null,
      exe_path: `C:\\Apps\\${name}`,
      ...partial,
      closed: false,
      slot: null,
    };
    this.windows = [...this.windows.filter((w) => w.hwnd !== win.hwnd), win];
    this.zOrder = [win.hwnd, ...this.zOrder.filter((h) => h !== win.hwnd)];
    if (!options.silent) {
      this.foreground = win.hwnd;
      this.scheduleEmit();
    }
    return win;
  }

  close(hwnd: number): void {
    const w = this.get(hwnd);
    if (!w) return;
    w.closed = true;
    this.zOrder = this.zOrder.filter((h) => h !== hwnd);
    if (this.foreground === hwnd) this.foreground = this.zOrder[0] ?? 0;
    this.scheduleEmit();
  }

  minimize(hwnd: number): void {
    const w = this.get(hwnd);
    if (!w) return;
    w.is_minimized = true;
    if (this.foreground === hwnd) this.foreground = 0;
  }

  maximize(hwnd: number, options: { keeps?: boolean } = {}): void {
    const w = this.get(hwnd);
    if (!w) return;
    w.is_maximized = true;
    w.is_minimized = false;
    if (options.keeps) w.keepsMaximized = true;
    this.raise(hwnd);
  }

  restore(hwnd: number): void {
    const w = this.get(hwnd);
    if (!w) return;
    w.is_maximized = false;
    w.is_minimized = false;
    w.keepsMaximized = false;
    w.is_fullscreen = false;
  }

  /** The user moves or resizes a window by hand (its frame as fractions of the tiling area). */
  moveByHand(hwnd: number, slot: Omit<TileSlot, 'hwnd'>): void {
    const w = this.get(hwnd);
    if (!w || w.closed) return;
    w.slot = { hwnd, ...slot };
    this.raise(hwnd);
  }

  raise(hwnd: number): void {
    this.zOrder = [hwnd, ...this.zOrder.filter((h) => h !== hwnd)];
    this.foreground = hwnd;
  }

  /** The native watcher's "os-windows-changed" for what opened and closed since the last one. */
  emitChanged(): void {
    const live = this.live();
    const added = live.filter((w) => !this.announced.has(w.hwnd)).map((w) => this.record(w, true));
    this.announced = new Set(live.map((w) => w.hwnd));
    emitFakeEvent('os-windows-changed', { live_hwnds: live.map((w) => w.hwnd), added_items: added });
  }

  private scheduleEmit(): void {
    if (this.autoEmitMs === null) return;
    if (this.autoEmitTimer !== null) clearTimeout(this.autoEmitTimer);
    this.autoEmitTimer = setTimeout(() => {
      this.autoEmitTimer = null;
      this.emitChanged();
    }, this.autoEmitMs);
  }

  // ---- Commands -----------------------------------------------------------------------------

  private thumbnailsOf(hwnds: unknown): Record<string, string> {
    const map: Record<string, string> = {};
    for (const hwnd of Array.isArray(hwnds) ? (hwnds as number[]) : []) {
      const w = this.get(hwnd);
      if (w && !w.closed) map[String(hwnd)] = w.thumbnail_base64 ?? `data:image/jpeg;base64,T${hwnd}`;
    }
    return map;
  }

  private tile(slots: TileSlot[], args: Record<string, unknown>): Promise<{ ok: boolean; thumbnails: Record<string, string> }> {
    if (this.hangTiling) return new Promise(() => undefined);
    const answer = () => {
      if (this.refuseTiling || slots.some((s) => this.get(s.hwnd)?.is_elevated)) return { ok: false, thumbnails: {} };
      for (const hwnd of Array.isArray(args.minimizeHwnds) ? (args.minimizeHwnds as number[]) : []) this.minimize(hwnd);
      for (const slot of [...slots].reverse()) {
        const w = this.get(slot.hwnd);
        if (!w || w.closed) continue;
        w.is_minimized = false;
        if (!w.keepsMaximized) w.is_maximized = false;
        w.slot = { ...slot };
        this.raise(slot.hwnd);
      }
      return { ok: true, thumbnails: this.thumbnailsOf(args.captureHwnds) };
    };
    if (this.tileDelayMs <= 0) return Promise.resolve().then(answer);
    return new Promise((resolve) => setTimeout(() => resolve(answer()), this.tileDelayMs));
  }

  /**
   * Starts a program as the native launch does: an installed program by its shortcut path, a
   * quick-launch command, or a path to an .exe; its window opens, fills the area below the bar
   * and becomes the foreground window. Anything else starts nothing: 0.
   */
  private launch(args: Record<string, unknown>): Promise<number> {
    const cmd = typeof args.cmd === 'string' ? args.cmd.trim() : '';
    this.launched.push(typeof args.cmd === 'string' ? args.cmd : '');
    const file = cmd.split(/[\\/]/).pop() ?? '';
    const program =
      this.installed.find((p) => p.path === cmd) ??
      commandProgram(cmd) ??
      (/\.exe$/i.test(file) ? { process_name: file, exe_path: cmd, title: file.replace(/\.exe$/i, '') } : null);
    const start = () => {
      if (!program) return 0;
      const hwnd = Math.max(1000, ...this.windows.map((w) => w.hwnd)) + 1;
      const win = this.open({ hwnd, process_name: program.process_name, exe_path: program.exe_path, title: program.title ?? program.process_name.replace(/\.exe$/i, '') });
      win.slot = { hwnd, x_pct: 0, y_pct: 0, w_pct: 1, h_pct: 1 };
      return hwnd;
    };
    if (this.launchDelayMs <= 0) return Promise.resolve().then(start);
    return new Promise((resolve) => setTimeout(() => resolve(start()), this.launchDelayMs));
  }

  private appIcons(args: Record<string, unknown>): Record<string, string> {
    const icons: Record<string, string> = {};
    for (const path of Array.isArray(args.paths) ? (args.paths as unknown[]) : []) {
      const program = this.installed.find((p) => p.path === path);
      if (program && !program.noIcon) icons[program.path] = demoIcon(program.name, program.name.length);
    }
    return icons;
  }

  handlers(): FakeHandlers {
    const bool = (value: boolean) => () => value;
    return {
      'shell:desktop_kind': () => 'sim',
      'shell:app_version': () => '0.1.4',
      'shell:window_is_minimized': () => this.dockMinimized,
      // The dock window and the program: the fake desktop draws no dock window and runs no
      // second program, so these are taken and answered as the shell answers them.
      'shell:window_show': () => null,
      'shell:window_hide': () => null,
      'shell:window_focus': () => null,
      'shell:window_set_position': () => null,
      'shell:window_set_size': () => null,
      'shell:window_set_always_on_top': () => null,
      'shell:window_set_ignore_cursor_events': () => null,
      'shell:open_url': () => null,
      'shell:relaunch': () => null,
      'shell:exit': () => null,
      'shell:monitors': () => [{ name: 'SIM-1', position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scale_factor: 1 }],
      get_windows: (args) => this.live().map((w) => this.record(w, args.includeThumbnails === true)),
      capture_window_thumbnails: (args) => this.thumbnailsOf(args.hwnds),
      activate_and_tile_below: (args) => this.tile([{ hwnd: Number(args.targetHwnd), x_pct: 0, y_pct: 0, w_pct: 1, h_pct: 1 }], args),
      tile_windows_layout: (args) => this.tile((args.slots as TileSlot[]) ?? [], args),
      minimize_window: (args) => {
        const w = this.get(Number(args.targetHwnd));
        if (!w || w.closed || w.is_elevated) return false;
        this.minimize(w.hwnd);
        return true;
      },
      close_window: (args) => {
        const w = this.get(Number(args.targetHwnd));
        if (!w || w.closed || w.is_elevated || w.refusesClose) return false;
        this.close(w.hwnd);
        return true;
      },
      minimize_all_app_windows: () => {
        const hwnds = this.live().filter((w) => !w.is_minimized).map((w) => w.hwnd);
        for (const hwnd of hwnds) this.minimize(hwnd);
        return hwnds;
      },
      get_foreground_app_window: () => this.foreground,
      get_topmost_visible_app_window: () => this.live().find((w) => !w.is_minimized)?.hwnd ?? 0,
      get_window_z_order: (args) => this.zOrder.filter((h) => ((args.hwnds as number[]) ?? []).includes(h)),
      get_window_slots: (args) =>
        ((args.hwnds as number[]) ?? []).flatMap((hwnd) => {
          const slot = this.get(hwnd)?.slot;
          return slot ? [{ ...slot, hwnd }] : [];
        }),
      check_tiled_windows_status: (args) =>
        ((args.hwnds as number[]) ?? []).map((hwnd) => {
          const w = this.get(hwnd);
          return {
            hwnd,
            is_closed: !w || w.closed,
            is_minimized: w?.is_minimized ?? false,
            is_maximized: w?.is_maximized ?? false,
            is_fullscreen: w?.is_fullscreen ?? false,
            is_pointer_down: w?.pointerDown ?? false,
            is_overlapping_dock: w?.overlapsDock ?? false,
          };
        }),
      expand_windows_to_work_area: () => true,
      list_installed_apps: () => this.installed.map((p) => ({ name: p.name, path: p.path })),
      get_app_icons: (args) => this.appIcons(args),
      launch_program_at: (args) => this.launch(args),
      ...this.shell.handlers(),
      set_dock_position: bool(true),
      set_dock_expanded: bool(true),
      set_dock_fullscreen_overlay: bool(true),
      set_dock_covered_by_fullscreen: bool(true),
      dock_manager_to_top: bool(true),
    };
  }
}
