// The updater facility behind the in-memory fake: a release to offer, the chunks its download
// arrives in (with or without a total size), and failures of the check or the install.
import { emitFakeEvent, setFakeHandler } from './fake';
import { UPDATER_PROGRESS_EVENT, type DownloadEvent } from './updater';

export interface FakeRelease {
  version: string;
  /** Sizes of the received chunks in bytes, in order. */
  chunks: number[];
  /** Whether the start event carries the total size. */
  sizeKnown: boolean;
}

export class FakeUpdater {
  release: FakeRelease | null = null;
  /** The check rejects with this text (a network failure, the time-out). */
  checkError: string | null = null;
  /** The install rejects with this text once the download has finished (a signature that does not verify). */
  installError: string | null = null;
  /** Milliseconds between download events; 0 sends them all at once. */
  chunkDelayMs = 0;
  /** Stops the download after this many chunks without finishing (a slow connection). */
  stallAfterChunks: number | null = null;
  readonly checks: number[] = [];
  installs = 0;

  constructor(release: FakeRelease | null = null) {
    this.release = release;
  }

  install(): this {
    setFakeHandler('shell:updater_check', (args) => {
      this.checks.push(Number(args.timeoutMs));
      if (this.checkError !== null) throw new Error(this.checkError);
      return this.release ? { version: this.release.version } : null;
    });
    setFakeHandler('shell:updater_install', () => this.download());
    return this;
  }

  private async download(): Promise<null> {
    const release = this.release;
    if (!release) throw new Error('no update to install');
    this.installs += 1;
    const total = release.chunks.reduce((sum, size) => sum + size, 0);
    const events: DownloadEvent[] = [
      release.sizeKnown ? { event: 'Started', contentLength: total } : { event: 'Started' },
      ...release.chunks.map((chunkLength): DownloadEvent => ({ event: 'Progress', chunkLength })),
    ];
    for (const [index, event] of events.entries()) {
      if (this.stallAfterChunks !== null && index > this.stallAfterChunks) return new Promise(() => undefined);
      if (this.chunkDelayMs > 0) await new Promise((resolve) => setTimeout(resolve, this.chunkDelayMs));
      emitFakeEvent(UPDATER_PROGRESS_EVENT, event);
    }
    emitFakeEvent(UPDATER_PROGRESS_EVENT, { event: 'Finished' });
    if (this.installError !== null) throw new Error(this.installError);
    return null;
  }
}
