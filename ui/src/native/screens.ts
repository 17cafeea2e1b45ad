// The screens as the Layout tab shows them: the shell's list of monitors, where the dock window
// sits, and the work area of its screen as the webview reports it (physical pixels).
import { currentMonitors } from './index';
import type { MonitorInfo } from './types';

export interface DockScreens {
  monitors: MonitorInfo[];
  /** The centre of the dock window on the virtual screen, physical pixels. */
  dockCentre: { x: number; y: number } | null;
  /** The usable area of the dock's screen (without taskbar and reserved strips), physical pixels. */
  workArea: { width: number; height: number } | null;
}

export async function dockScreens(): Promise<DockScreens> {
  const monitors = await currentMonitors();
  if (typeof window === 'undefined') return { monitors, dockCentre: null, workArea: null };
  const scale = window.devicePixelRatio || 1;
  const dockCentre = { x: (window.screenX + window.outerWidth / 2) * scale, y: (window.screenY + window.outerHeight / 2) * scale };
  const screen = window.screen as Screen | undefined;
  const workArea =
    screen && screen.availWidth > 0 && screen.availHeight > 0
      ? { width: Math.round(screen.availWidth * scale), height: Math.round(screen.availHeight * scale) }
      : null;
  return { monitors: Array.isArray(monitors) ? monitors : [], dockCentre, workArea };
}

/** The webview's screen size (its inner size where the screen's is not known), for the screen's shape. */
export function webviewScreenSize(): { width: number; height: number } {
  if (typeof window === 'undefined') return { width: 0, height: 0 };
  const screen = window.screen as Screen | undefined;
  if (screen && screen.width > 0 && screen.height > 0) return { width: screen.width, height: screen.height };
  return { width: window.innerWidth, height: window.innerHeight };
}
