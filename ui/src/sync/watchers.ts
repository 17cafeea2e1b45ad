// The pollers of the synchronisation: the view status poll, the foreground watcher, fitting
// the topmost window, the dock-minimised watcher and the busy watchdog. SyncController is the
// whole synchronisation as the page uses it.
import { slotsForView } from '../model/slots';
import { isHiddenApp } from '../state/settings';
import type { WindowInfo } from '../native/types';
import type { DockEntry } from '../model';
import { SyncLocking } from './locking';
import { SYNC_TIMINGS, holds, ignore, lower, type WindowStatus, type WindowsChanged } from './types';

export class SyncController extends SyncLocking {
  // ---- View status poll ---------------------------------------------------------------------

  async statusCycle(): Promise<void> {
    const model = this.store.get();
    const shown = model.tiledWindows.filter((w) => w.hwnd > 0);
    if (shown.length === 0 || this.occupied()) return;
    const operation = this.operation;
    const statuses = await this.statusOf(shown.map((w) => w.hwnd));
    if (!statuses || this.occupied() || this.operation !== operation) return;
    const byHandle = new Map(statuses.map((s) => [s.hwnd, s]));
    const list = shown.map((w) => byHandle.get(w.hwnd)).filter((s): s is WindowStatus => s !== undefined);

    const closed = list.find((s) => s.is_closed);
    if (closed) return this.closedOutside(closed.hwnd, operation);
    const minimised = list.find((s) => s.is_minimized);
    if (minimised) return this.minimisedOutside(minimised.hwnd, operation);
    if (list.some((s) => s.is_pointer_down) || this.operation !== operation) return;

    const overlapRetile = () => {
      if (this.now() - this.lastTileAt >= SYNC_TIMINGS.overlapRetileWindow || this.lastRetileOperation === operation) return;
      this.lastRetileOperation = operation;
      void this.retile();
    };
    if (this.store.get().tiledWindows.length === 1) {
      const status = list[0];
      if (!status) return;
      const big = status.is_maximized || status.is_fullscreen;
      if (status.hwnd === this.fitted) {
        if (!big) this.fitted = 0;
        return;
      }
      if (big) {
        if (!(this.covered && this.coveredTarget === status.hwnd)) this.cover(status.hwnd);
        return;
      }
      if (this.covered) {
        this.covered = false;
        this.coveredTarget = 0;
        void this.retile();
        return;
      }
      if (status.is_overlapping_dock) overlapRetile();
      return;
    }
    const big = list.find((s) => s.is_maximized || s.is_fullscreen);
    if (big) return this.fullscreenDetach(big.hwnd, operation);
    if (list.some((s) => s.is_overlapping_dock)) overlapRetile();
  }

  closedOutside(hwnd: number, operation: number): Promise<void> {
    if (this.operation !== operation) return Promise.resolve();
    return this.operate(async () => {
      if (!this.store.get().tiledWindows.some((w) => w.hwnd === hwnd)) return;
      this.store.dispatch({ type: 'CLOSE_TILED', hwnd });
      await this.syncView();
    });
  }

  minimisedOutside(hwnd: number, operation: number): Promise<void> {
    if (this.operation !== operation) return Promise.resolve();
    return this.operate(async () => {
      const win = this.store.get().tiledWindows.find((w) => w.hwnd === hwnd);
      if (!win) return;
      this.store.dispatch({ type: 'MINIMIZE_TILED', hwnd });
      await this.syncView();
      if (hwnd > 0 && !win.is_elevated) {
        this.store.dispatch({ type: 'UPDATE_THUMBNAILS', thumbnails: await this.capture([hwnd]) });
      }
    });
  }

  fullscreenDetach(hwnd: number, operation: number): Promise<void> {
    const model = this.store.get();
    const win = model.tiledWindows.find((w) => w.hwnd === hwnd);
    if (win?.is_elevated) {
      this.adminNotice(win);
      return Promise.resolve();
    }
    if (this.operation !== operation || model.tiledWindows.length <= 1 || !win) return Promise.resolve();
    const begun = this.begin();
    this.covered = false;
    this.fitted = hwnd;
    const previous = this.viewOf(model);
    const next = this.store.dispatch({ type: 'FULLSCREEN_DETACH_TILED', hwnd });
    const stays = new Set(next.tiledWindows.map((w) => w.hwnd));
    const left = model.tiledWindows.map((w) => w.hwnd).filter((h) => !stays.has(h));
    return this.enqueue(async () => {
      const ok = await this.syncView(this.store.get(), left, left);
      if (!ok) {
        this.fitted = 0;
        if (this.operation === begun) {
          this.store.dispatch({ type: 'RESTORE_TILED_LAYOUT', tiledWindows: previous.windows, split2Orientation: previous.split2, split3Variant: previous.variant });
          this.ui.showNotice('notice.fullscreenFailed', { title: win.title });
        }
        return;
      }
      if (hwnd > 0) {
        const status = (await this.statusOf([hwnd]))?.find((s) => s.hwnd === hwnd);
        if (status && (status.is_maximized || status.is_fullscreen)) this.cover(hwnd);
      }
      this.fitted = 0;
    })
      .catch((error: unknown) => console.error('[sync] fullscreen detach failed:', error))
      .finally(() => this.end());
  }

  // ---- Foreground watcher -------------------------------------------------------------------

  protected onCard(hwnd: number): DockEntry | undefined {
    return this.store.get().dockWindows.find((card) => holds(card, hwnd));
  }

  async foregroundCycle(): Promise<void> {
    let hwnd: number;
    try {
      hwnd = Number(await this.invoke<number>('get_foreground_app_window', {}));
    } catch {
      return;
    }
    const fg = this.foreground;
    if (hwnd !== fg.last) {
      fg.last = hwnd;
      fg.candidate = hwnd > 0 ? { hwnd, since: this.now() } : null;
    }
    const candidate = fg.candidate;
    if (!candidate) return;
    const giveUp = () => {
      if (fg.candidate === candidate) fg.candidate = null;
    };
    const wait = () => {
      if (this.now() - candidate.since > SYNC_TIMINGS.foregroundGiveUp) giveUp();
    };
    const target = candidate.hwnd;
    if (this.occupied()) return wait();
    if (this.store.get().tiledWindows.some((w) => w.hwnd === target)) return giveUp();

    if (!this.onCard(target)) {
      let list: WindowInfo[];
      try {
        list = (await this.invoke<WindowInfo[] | null>('get_windows', { includeThumbnails: false })) ?? [];
      } catch {
        return wait();
      }
      const win = list.find((w) => w.hwnd === target);
      if (!win) return wait();
      if (isHiddenApp(win, this.settings())) return giveUp();
      if (this.occupied()) return wait();
      const shownNames = new Set(this.store.get().tiledWindows.map((w) => lower(w.process_name)));
      if (!win.is_elevated && shownNames.has(lower(win.process_name))) {
        const status = (await this.statusOf([target]))?.find((s) => s.hwnd === target);
        if (!status || status.is_closed) return giveUp();
        if (status.is_pointer_down || status.is_minimized || this.occupied()) return wait();
        if (!this.store.get().tiledWindows.some((w) => w.hwnd === target)) {
          this.store.dispatch({ type: 'ADD_DOCK_WINDOW', item: win });
          this.autoJoin([{ ...win, is_minimized: false }]);
        }
        return giveUp();
      }
      this.store.dispatch({ type: 'ADD_DOCK_WINDOW', item: win });
      if (!this.onCard(target)) return wait();
    }

    const entry = this.findEntry(target);
    if (!entry || entry.is_elevated) return giveUp();
    const status = (await this.statusOf([target]))?.find((s) => s.hwnd === target);
    if (!status || status.is_closed) return giveUp();
    if (status.is_minimized || status.is_pointer_down || this.occupied()) return wait();
    if (status.is_fullscreen && !status.is_maximized) return giveUp();
    const card = this.onCard(target);
    if (!card) return wait();

    giveUp();
    if (card.hwnd !== target) this.store.dispatch({ type: 'EXTRACT_FROM_GROUP', hwnd: target });
    const single = this.store.get().dockWindows.find((c) => c.hwnd === target && c.is_group !== true);
    if (!single) return;
    this.fitted = target;
    await this.openWithClick(single);
  }

  // ---- Fit topmost, dock minimised and restored ---------------------------------------------

  async fitTopmost(): Promise<boolean> {
    if (this.splitDragActive() || this.ui.isPanelOpen() || this.launching) return false;
    let hwnd: number;
    try {
      hwnd = Number(await this.invoke<number>('get_topmost_visible_app_window', {}));
    } catch {
      return false;
    }
    if (!(hwnd > 0)) return false;
    const model = this.store.get();
    if (model.tiledWindows.some((w) => w.hwnd === hwnd)) {
      if (model.tiledWindows.length === 1) this.fitted = hwnd;
      void this.retile();
      return true;
    }
    const card = model.dockWindows.find((c) => c.hwnd === hwnd && c.is_group !== true);
    if (!card) return false;
    const status = (await this.statusOf([hwnd]))?.find((s) => s.hwnd === hwnd);
    if (!status || status.is_closed || status.is_minimized) return false;
    if (!(status.is_maximized || status.is_fullscreen || status.is_overlapping_dock)) return false;
    this.fitted = hwnd;
    void this.openWithClick(card);
    return true;
  }

  /** Re-reads the dock window's minimised state; overlapping checks merge into one. */
  checkDockMinimised(): void {
    if (this.minimisedCheck.running) {
      this.minimisedCheck.again = true;
      return;
    }
    this.minimisedCheck.running = true;
    void (async () => {
      try {
        do {
          this.minimisedCheck.again = false;
          let minimised: boolean;
          try {
            minimised = (await this.readDockMinimized()) === true;
          } catch {
            continue;
          }
          if (this.stopped) return;
          if (minimised && !this.dockMinimized) this.onDockMinimised();
          else if (!minimised && this.dockMinimized) this.onDockRestored();
        } while (this.minimisedCheck.again);
      } finally {
        this.minimisedCheck.running = false;
      }
    })();
  }

  protected chainDockJob(job: () => Promise<void>): void {
    this.dockChain = this.dockChain.then(job).catch((error: unknown) => console.error('[sync] dock window job failed:', error));
  }

  /** Waits ms; false as soon as the test fails (checked every 40 ms) or the controller stops. */
  protected async holdsFor(ms: number, test: () => boolean): Promise<boolean> {
    const end = this.now() + ms;
    while (this.now() < end) {
      await this.sleep(Math.min(SYNC_TIMINGS.dockMinimisedTest, end - this.now()));
      if (this.stopped || !test()) return false;
    }
    return test();
  }

  onDockMinimised(): void {
    this.dockMinimized = true;
    if (this.splitDragActive()) this.ui.cancelSplitDrag();
    this.chainDockJob(async () => {
      await this.invoke('set_dock_appbar', { enabled: false }).catch(ignore);
      const minimised = () => this.dockMinimized;
      if (!minimised()) return;
      await this.expandToWorkArea();
      if (!(await this.holdsFor(SYNC_TIMINGS.expandAgain1, minimised))) return;
      await this.expandToWorkArea();
      if (!(await this.holdsFor(SYNC_TIMINGS.expandAgain2, minimised))) return;
      await this.expandToWorkArea();
    });
  }

  onDockRestored(): void {
    this.dockMinimized = false;
    this.restoring = true;
    this.chainDockJob(async () => {
      const restored = () => !this.dockMinimized;
      try {
        if (!(await this.holdsFor(SYNC_TIMINGS.restoreSettle, restored))) return;
        await this.invoke('set_dock_appbar', { enabled: true, position: this.position() }).catch(ignore);
        if (!restored()) return;
        this.uncover();
        const fitted = await this.fitTopmost();
        const expanded = this.expandedToWorkArea;
        this.expandedToWorkArea = false;
        if (!fitted && expanded && this.store.get().tiledWindows.length > 0) void this.retile();
        if (!(await this.holdsFor(SYNC_TIMINGS.expandAgain1, restored))) return;
        if (this.store.get().tiledWindows.length > 0) this.retileFitted();
        if (!(await this.holdsFor(SYNC_TIMINGS.expandAgain2, restored))) return;
        const shown = this.shownHandles();
        if (shown.length === 0) return;
        const statuses = (await this.statusOf(shown)) ?? [];
        const displaced = statuses.some(
          (s) => !s.is_closed && !s.is_minimized && (s.is_overlapping_dock || s.is_maximized || s.is_fullscreen),
        );
        if (displaced) this.retileFitted();
      } finally {
        this.restoring = false;
      }
    });
  }

  protected retileFitted(): void {
    const shown = this.store.get().tiledWindows;
    if (shown.length === 1 && shown[0]) this.fitted = shown[0].hwnd;
    void this.retile();
  }

  async expandToWorkArea(): Promise<void> {
    if (this.splitDragActive() || this.launching) return;
    const model = this.store.get();
    const shown = model.tiledWindows.filter((w) => w.hwnd > 0);
    if (shown.length === 0) return;
    if (model.tiledWindows.length === 1) {
      const status = (await this.statusOf([shown[0]?.hwnd ?? 0]))?.[0];
      if (status?.is_maximized) return;
    }
    const slots = slotsForView(shown, model.split2Orientation, model.split3Variant);
    await this.enqueue(async () => {
      if (!this.dockMinimized) return;
      const ok = await this.invoke<boolean>('expand_windows_to_work_area', { slots });
      if (ok === true) this.expandedToWorkArea = true;
    }).catch(ignore);
  }

  // ---- Busy watchdog and the pollers --------------------------------------------------------

  watchdogCycle(): void {
    const now = this.now();
    if (this.busy) {
      if (this.queue.busySince === null) this.queue.busySince = now;
      else if (now - this.queue.busySince > SYNC_TIMINGS.busyTimeout) this.queue.clearBusy();
    } else {
      this.queue.busySince = null;
    }
    const dragSince = this.ui.splitDragStartedAt();
    if (dragSince !== null && now - dragSince > SYNC_TIMINGS.splitDragTimeout) this.ui.cancelSplitDrag();
  }

  /** Runs a cycle, then schedules the next one `ms` after it ended. */
  protected poll(ms: number, cycle: () => Promise<void> | void): void {
    const run = async () => {
      if (this.stopped) return;
      try {
        await cycle();
      } catch (error) {
        console.error('[sync] poll failed:', error);
      }
      this.later(ms, () => void run());
    };
    this.later(ms, () => void run());
  }

  /** Step 6 of the start-up. */
  startWatchdog(): () => void {
    this.poll(SYNC_TIMINGS.watchdog, () => this.watchdogCycle());
    return () => this.stop();
  }

  /** Step 9 of the start-up: events, the lock poll and the lock book, status poll, dock-minimised watcher, foreground watcher. */
  startWatchers(listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>): Promise<() => void> {
    const unlisteners = [
      listen('os-windows-changed', (payload) => this.onWindowsChanged((payload ?? {}) as WindowsChanged)),
      listen('os-windows-refreshed', (payload) => this.onWindowsRefreshed((payload ?? {}) as { items?: WindowInfo[] })),
    ];
    const unsubscribe = this.store.subscribe((next, previous) => {
      if (!this.covered || next.tiledWindows === previous.tiledWindows) return;
      const only = next.tiledWindows.length === 1 ? next.tiledWindows[0] : undefined;
      if (only?.hwnd !== this.coveredTarget) this.uncover();
    });
    const stopKeepingLocks = this.watchLocks();
    this.poll(SYNC_TIMINGS.lockPoll, () => this.lockCycle());
    this.poll(SYNC_TIMINGS.statusPoll, () => this.statusCycle());
    this.poll(SYNC_TIMINGS.foregroundPoll, () => this.foregroundCycle());
    this.checkDockMinimised();
    this.poll(SYNC_TIMINGS.dockMinimisedPoll, () => this.checkDockMinimised());
    // The dock window reports a resize or a focus change: its minimised state is read again.
    const recheck = () => this.checkDockMinimised();
    const windowEvents = ['resize', 'focus', 'blur'] as const;
    const target = typeof window === 'undefined' ? null : window;
    for (const name of windowEvents) target?.addEventListener(name, recheck);
    return Promise.all(unlisteners).then((offs) => () => {
      for (const name of windowEvents) target?.removeEventListener(name, recheck);
      unsubscribe();
      stopKeepingLocks();
      for (const off of offs) off();
    });
  }

  stop(): void {
    this.stopped = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
