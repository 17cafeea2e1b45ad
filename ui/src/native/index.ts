// The only module of the view that talks to the native shell. Everything else imports from here.
import type { PageCommand, ShellCommandSuffix } from './commands';
import { fakeInvoke } from './fake';
import { addListener, connectNativeTransport, hasNativeTransport, postToNative, type EventHandler } from './transport';
import type { DesktopKind, MonitorInfo } from './types';

export type { WindowInfo, TileSlot, MonitorInfo, DesktopKind } from './types';
export type { EventHandler } from './transport';
export type { PageCommand } from './commands';

export type UnlistenFn = () => void;

export function invoke<T>(command: PageCommand, args: Record<string, unknown> = {}): Promise<T> {
  if (hasNativeTransport()) return postToNative<T>(command, args);
  return fakeInvoke<T>(command, args);
}

export function listen(event: string, handler: EventHandler): Promise<UnlistenFn> {
  if (hasNativeTransport()) connectNativeTransport();
  return Promise.resolve(addListener(event, handler));
}

function shell<T>(name: ShellCommandSuffix, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(`shell:${name}`, args);
}

/** The dock window (the shell's "main" window). */
export const dockWindow = {
  show: () => shell<null>('window_show'),
  hide: () => shell<null>('window_hide'),
  focus: () => shell<null>('window_focus'),
  minimize: () => shell<null>('window_minimize'),
  isMinimized: () => shell<boolean>('window_is_minimized'),
  setPosition: (x: number, y: number) => shell<null>('window_set_position', { x, y }),
  setSize: (width: number, height: number) => shell<null>('window_set_size', { width, height }),
  setAlwaysOnTop: (alwaysOnTop: boolean) => shell<null>('window_set_always_on_top', { alwaysOnTop }),
  setIgnoreCursorEvents: (ignore: boolean) => shell<null>('window_set_ignore_cursor_events', { ignore }),
};

export const processControl = {
  exit: (code = 0) => shell<null>('exit', { code }),
  relaunch: () => shell<null>('relaunch'),
};

export const opener = {
  openUrl: (url: string) => shell<null>('open_url', { url }),
};

export function getVersion(): Promise<string> {
  return shell<string>('app_version');
}

export function currentMonitors(): Promise<MonitorInfo[]> {
  return shell<MonitorInfo[]>('monitors');
}

export function desktopKind(): Promise<DesktopKind> {
  return shell<DesktopKind>('desktop_kind');
}
