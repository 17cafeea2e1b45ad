/** One application window as the native core describes it, keys in the native order. */
export interface WindowInfo {
  hwnd: number;
  title: string;
  process_name: string;
  is_minimized: boolean;
  is_maximized: boolean;
  is_active: boolean;
  is_elevated: boolean;
  /** "data:image/png;base64,..." or null. */
  icon_base64: string | null;
  /** "data:image/jpeg;base64,..." or null. */
  thumbnail_base64: string | null;
  exe_path: string | null;
}

/** One window and its slot as fractions (0..1) of the tiling area. */
export interface TileSlot {
  hwnd: number;
  x_pct: number;
  y_pct: number;
  w_pct: number;
  h_pct: number;
}

/** One monitor as the webview shell reports it (physical pixels). */
export interface MonitorInfo {
  name: string | null;
  position: { x: number; y: number };
  size: { width: number; height: number };
  scale_factor: number;
}

/** "sim" when the shell runs against the simulated desktop, "real" otherwise. */
export type DesktopKind = 'sim' | 'real';
