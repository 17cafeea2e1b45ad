// The keys that name an application and a view across restarts of the programs and the dock.
import type { WindowInfo } from '../native/types';

/** Lower-cased exe_path, else lower-cased process_name, else empty text. */
export function appKey(win: Pick<WindowInfo, 'exe_path' | 'process_name'>): string {
  if (win.exe_path) return win.exe_path.toLowerCase();
  if (win.process_name) return win.process_name.toLowerCase();
  return '';
}

/** Positive handles sorted ascending and joined by ","; handles 920, 133, -1001 give "133,920". */
export function viewKey(hwnds: readonly number[]): string {
  return hwnds
    .filter((hwnd) => hwnd > 0)
    .sort((a, b) => a - b)
    .map((hwnd) => String(hwnd))
    .join(',');
}
