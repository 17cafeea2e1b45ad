// Operations and the queue of the desktop synchronisation: a busy count with its since-time, operation numbers,
// and one chain of jobs whose tail moves on when a job settles or after 12 s at most.

export const QUEUE_GUARD_MS = 12_000;

export class OperationQueue {
  busyCount = 0;
  busyFlag = false;
  busySince: number | null = null;
  /** Increased at every begin; jobs compare it with the number they noted. */
  operation = 0;
  private tail: Promise<void> = Promise.resolve();

  constructor(
    private readonly now: () => number,
    /** Called when the busy state ends (count back at 0). */
    private readonly onIdle: () => void,
    private readonly guardMs = QUEUE_GUARD_MS,
  ) {}

  get busy(): boolean {
    return this.busyFlag || this.busyCount > 0;
  }

  /** Begin an operation: busy, and a new operation number, which is returned. */
  begin(): number {
    this.holdBusy();
    this.operation += 1;
    return this.operation;
  }

  /** Busy for the duration of one command, without a new operation number. */
  holdBusy(): void {
    if (this.busyCount === 0) this.busySince = this.now();
    this.busyCount += 1;
    this.busyFlag = true;
  }

  end(): void {
    this.busyCount = Math.max(0, this.busyCount - 1);
    if (this.busyCount > 0) return;
    this.busySince = null;
    this.busyFlag = false;
    this.onIdle();
  }

  /** The watchdog's way out of a busy state that was never ended. */
  clearBusy(): void {
    this.busyCount = 0;
    this.busyFlag = false;
    this.busySince = null;
    this.onIdle();
  }

  /** Runs the job after the previous one has settled; its own result goes to the caller. */
  enqueue<T>(job: () => Promise<T>): Promise<T> {
    const run = this.tail.then(job);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const guard = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, this.guardMs);
    });
    const settled = run.then(
      () => undefined,
      () => undefined,
    );
    this.tail = Promise.race([settled, guard]).then(() => clearTimeout(timer));
    return run;
  }
}
