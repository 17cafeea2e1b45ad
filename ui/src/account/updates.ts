// Updates: the program version, the automatic and manual checks, and the installation with
// its progress announcements and the restart.
import type { TranslationValues } from '../i18n';
import type { DownloadEvent, UpdateInfo, Updater } from '../native/updater';
import { Observable } from '../state/observable';

export const UPDATE_TIMINGS = {
  firstCheckMs: 15_000,
  checkIntervalMs: 6 * 60 * 60 * 1000,
  checkTimeoutMs: 20_000,
} as const;

/** Failure texts shown in a notice are cut to this many characters. */
export const UPDATE_ERROR_CHARS = 120;

export interface UpdateState {
  /** The running program's version; empty when it cannot be read. */
  version: string;
  available: UpdateInfo | null;
  /** The last version announced by a notice. */
  announced: string | null;
  checking: boolean;
  /** A check has completed. */
  checked: boolean;
  /** Why the last check failed (cut to 120 characters); null after a check that answered. */
  checkError: string | null;
  /** null while idle, −1 while the download's size is unknown, else 0..100. */
  progress: number | null;
}

export interface UpdateDeps {
  updater: Updater;
  getVersion(): Promise<string>;
  relaunch(): Promise<unknown>;
  notice(key: string, values?: TranslationValues): void;
}

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/**
 * Turns the download's events into percentages: known when the start event gave a total size,
 * else unknown (null) until the finish event, which is always 100.
 */
export class DownloadProgress {
  private total = 0;
  private received = 0;

  report(event: DownloadEvent): number | null {
    switch (event.event) {
      case 'Started':
        // A total of 0 says as little as none: the percentage stays unknown rather than divide by zero.
        this.total = event.contentLength ?? 0;
        return this.total > 0 ? 0 : null;
      case 'Progress':
        this.received += event.chunkLength;
        return this.total > 0 ? Math.min(100, Math.round((this.received / this.total) * 100)) : null;
      case 'Finished':
        return 100;
    }
  }
}

export class UpdateController extends Observable<UpdateState> {
  private readonly deps: UpdateDeps;

  constructor(deps: UpdateDeps) {
    super({ version: '', available: null, announced: null, checking: false, checked: false, checkError: null, progress: null });
    this.deps = deps;
  }

  async readVersion(): Promise<void> {
    try {
      const version = await this.deps.getVersion();
      this.set({ version: typeof version === 'string' ? version : '' });
    } catch {
      this.set({ version: '' });
    }
  }

  /** The first check 15 s after start, then one every 6 hours; returns their teardown. */
  startTimers(): () => void {
    let interval: ReturnType<typeof setInterval> | null = null;
    const first = setTimeout(() => {
      void this.check(false);
      interval = setInterval(() => void this.check(false), UPDATE_TIMINGS.checkIntervalMs);
    }, UPDATE_TIMINGS.firstCheckMs);
    return () => {
      clearTimeout(first);
      if (interval !== null) clearInterval(interval);
    };
  }

  /**
   * A failed check finds no update. It is silent when automatic; when the user asked, it says
   * that the check failed and why: a failure is never reported as "up to date".
   */
  async check(manual: boolean): Promise<void> {
    // While an installation runs the found release stays, so its control keeps showing the progress.
    if (!manual && this.get().progress !== null) return;
    this.set({ checking: true });
    let found: UpdateInfo | null = null;
    let failure: string | null = null;
    try {
      found = await this.deps.updater.check(UPDATE_TIMINGS.checkTimeoutMs);
    } catch (error) {
      console.error('[updater] check failed', error);
      failure = errorText(error).slice(0, UPDATE_ERROR_CHARS);
    }
    this.set({ checking: false, checked: true, available: found, checkError: failure });
    if (found && found.version !== this.get().announced) {
      this.set({ announced: found.version });
      this.deps.notice('update.available', { version: found.version });
    } else if (!found && manual) {
      if (failure === null) this.deps.notice('update.upToDate');
      else this.deps.notice('update.checkFailed', { error: failure });
    }
  }

  /** Downloads and installs the available release, then restarts; ignored while one runs. */
  async install(): Promise<void> {
    if (this.get().progress !== null) return;
    this.set({ progress: -1 });
    this.deps.notice('update.downloading', { percent: 0 });
    let lastAnnounced = -10;
    const progress = new DownloadProgress();
    const report = (value: number | null) => {
      this.set({ progress: value ?? -1 });
      if (value === null || value < lastAnnounced + 10) return;
      lastAnnounced = value;
      if (value >= 100) this.deps.notice('update.installing');
      else this.deps.notice('update.downloading', { percent: value });
    };
    try {
      await this.deps.updater.downloadAndInstall((event) => report(progress.report(event)));
      await this.deps.relaunch();
    } catch (error) {
      console.error('[updater] install failed', error);
      this.set({ progress: null });
      this.deps.notice('update.failed', { error: errorText(error).slice(0, UPDATE_ERROR_CHARS) });
    }
  }
}
