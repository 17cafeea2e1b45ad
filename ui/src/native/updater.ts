// The shell's updater facility: asks the release endpoint for a newer signed release, and
// downloads, verifies and installs it. The shell carries it as two commands; the download's
// progress arrives as "updater-progress" page events while the install command runs.
import { invoke, listen } from './index';

export interface UpdateInfo {
  version: string;
}

/** What the download reports: its start (with the total size when the server gives one), each chunk, its end. */
export type DownloadEvent =
  | { event: 'Started'; contentLength?: number }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

export const UPDATER_PROGRESS_EVENT = 'updater-progress';

function updateFrom(value: unknown): UpdateInfo | null {
  if (typeof value !== 'object' || value === null) return null;
  const version = (value as Record<string, unknown>).version;
  return typeof version === 'string' && version !== '' ? { version } : null;
}

const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;

/** A progress payload as one of the three events, or null for anything else. */
export function downloadEventFrom(payload: unknown): DownloadEvent | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const p = payload as Record<string, unknown>;
  switch (p.event) {
    case 'Started':
      return isCount(p.contentLength) ? { event: 'Started', contentLength: p.contentLength } : { event: 'Started' };
    case 'Progress':
      return isCount(p.chunkLength) ? { event: 'Progress', chunkLength: p.chunkLength } : null;
    case 'Finished':
      return { event: 'Finished' };
    default:
      return null;
  }
}

export const updater = {
  /** A release newer than the running program, or null; rejects when the check fails or times out. */
  async check(timeoutMs: number): Promise<UpdateInfo | null> {
    return updateFrom(await invoke<unknown>('shell:updater_check', { timeoutMs }));
  },

  /**
   * Downloads the release found by the last check, verifies its signature and installs it,
   * reporting progress on the way; rejects with the error text when any step fails.
   */
  async downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void> {
    const unlisten = await listen(UPDATER_PROGRESS_EVENT, (payload) => {
      const event = downloadEventFrom(payload);
      if (event) onEvent(event);
    });
    try {
      await invoke<null>('shell:updater_install', {});
    } finally {
      unlisten();
    }
  },
};

export type Updater = typeof updater;
