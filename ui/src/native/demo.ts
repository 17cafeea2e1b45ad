// The demo desktop of the dev server: a few windows with pictures behind the fake bridge.
import { FakeDesktop } from './fakeDesktop';

export const DEMO_WINDOWS = [
  { hwnd: 101, title: 'Visual Studio Code — nimbradock', process_name: 'Code.exe', is_active: true },
  { hwnd: 102, title: 'Firefox — Release notes', process_name: 'firefox.exe' },
  { hwnd: 103, title: 'Terminal — build', process_name: 'WindowsTerminal.exe' },
  { hwnd: 104, title: 'Spotify Premium', process_name: 'Spotify.exe', is_minimized: true },
  { hwnd: 105, title: 'Slack — #dock-team', process_name: 'slack.exe' },
  { hwnd: 106, title: 'Explorer — Downloads', process_name: 'explorer.exe', exe_path: 'C:\\Windows\\explorer.exe' },
  { hwnd: 107, title: 'Registry Editor', process_name: 'regedit.exe', is_elevated: true },
];

const NAMES = ['Notes', 'Mail', 'Calendar', 'Photos', 'Maps', 'Music', 'Docs', 'Sheets', 'Slides', 'Chat'];

/** The demo windows, or `count` of them (the dev server's `?windows=N`, for trying a crowded strip). */
export function demoWindows(count: number | null): typeof DEMO_WINDOWS {
  if (count === null || count <= DEMO_WINDOWS.length) return count === null ? DEMO_WINDOWS : DEMO_WINDOWS.slice(0, count);
  const extra = Array.from({ length: count - DEMO_WINDOWS.length }, (_, i) => {
    const name = NAMES[i % NAMES.length] ?? 'App';
    return { hwnd: 200 + i, title: `${name} ${Math.floor(i / NAMES.length) + 1}`, process_name: `${name.toLowerCase()}.exe` };
  });
  return [...DEMO_WINDOWS, ...extra];
}

export function installDemoDesktop(): FakeDesktop {
  const query = typeof location === 'undefined' ? null : new URLSearchParams(location.search).get('windows');
  const count = query === null ? null : Math.max(0, Math.min(200, Number.parseInt(query, 10) || 0));
  const desktop = new FakeDesktop({ windows: demoWindows(count), pictures: true, autoEmitMs: 450 }).install();
  (globalThis as unknown as { __demoDesktop?: FakeDesktop }).__demoDesktop = desktop;
  return desktop;
}
