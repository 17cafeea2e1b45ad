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

export function installDemoDesktop(): FakeDesktop {
  const desktop = new FakeDesktop({ windows: DEMO_WINDOWS, pictures: true, autoEmitMs: 450 }).install();
  (globalThis as unknown as { __demoDesktop?: FakeDesktop }).__demoDesktop = desktop;
  return desktop;
}
