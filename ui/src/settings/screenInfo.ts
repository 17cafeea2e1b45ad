// The Layout tab's screen facts: which screen holds the dock, whether it is the primary one,
// its ratio with a name, and whether three-column drops are on.
import { t } from '../i18n';
import type { DockScreens } from '../native/screens';
import type { MonitorInfo } from '../native/types';
import type { UltrawideLayout } from '../state/settings';

export interface ScreenReport {
  current: MonitorInfo;
  isPrimary: boolean;
  count: number;
  workArea: { width: number; height: number } | null;
}

const contains = (m: MonitorInfo, p: { x: number; y: number }) =>
  p.x >= m.position.x && p.x < m.position.x + m.size.width && p.y >= m.position.y && p.y < m.position.y + m.size.height;

/**
 * The dock's screen is the one holding the dock window's centre (the first screen when none
 * does); the primary screen is the one at the origin of the virtual screen, as on Windows.
 * Null when the shell reports no screen.
 */
export function screenReport(screens: DockScreens): ScreenReport | null {
  const { monitors, dockCentre } = screens;
  const current = (dockCentre && monitors.find((m) => contains(m, dockCentre))) || monitors[0];
  if (!current) return null;
  const primary = monitors.find((m) => m.position.x === 0 && m.position.y === 0) ?? monitors[0];
  return {
    current,
    isPrimary: primary !== undefined && primary.position.x === current.position.x && primary.position.y === current.position.y,
    count: monitors.length,
    workArea: screens.workArea,
  };
}

const NAMED_RATIOS: ReadonlyArray<readonly [string, number]> = [
  ['5:4', 5 / 4],
  ['4:3', 4 / 3],
  ['3:2', 3 / 2],
  ['16:10', 16 / 10],
  ['16:9', 16 / 9],
  ['21:9', 64 / 27],
  ['24:10', 2.4],
  ['32:9', 32 / 9],
];

/** The name of the nearest common ratio when it lies within 0.05, else null. */
export function ratioName(ratio: number): string | null {
  let best: readonly [string, number] | null = null;
  for (const named of NAMED_RATIOS) if (!best || Math.abs(named[1] - ratio) < Math.abs(best[1] - ratio)) best = named;
  return best && Math.abs(best[1] - ratio) <= 0.05 ? best[0] : null;
}

export const ratioOf = (width: number, height: number): number => width / Math.max(1, height);

/** The rows of the screen list: label key and value. */
export function screenRows(report: ScreenReport): Array<[string, string]> {
  const { current, workArea } = report;
  const { width, height } = current.size;
  const ratio = ratioOf(width, height);
  const name = ratioName(ratio);
  const rows: Array<[string, string]> = [
    ['monitor.name', `${current.name || t('monitor.fallbackName')} · ${t(report.isPrimary ? 'monitor.primary' : 'monitor.secondary')}`],
    ['monitor.resolution', `${width} × ${height}`],
    ['monitor.scale', `${Math.round(current.scale_factor * 100)}%`],
    ['monitor.ratio', name ? `${ratio.toFixed(2)} (${name})` : ratio.toFixed(2)],
  ];
  if (workArea) {
    const areaRatio = ratioOf(workArea.width, workArea.height).toFixed(2);
    rows.push(['monitor.workArea', `${workArea.width} × ${workArea.height} · ${areaRatio} — ${t('monitor.workAreaNote')}`]);
  }
  rows.push(['monitor.count', String(report.count)]);
  return rows;
}

/** Three-column drops: forced on or off, or on a screen at least twice as wide as high. */
export function ultrawideOn(layout: UltrawideLayout, width: number, height: number): boolean {
  if (layout === 'on') return true;
  if (layout === 'off') return false;
  return height > 0 && width / height >= 2;
}
