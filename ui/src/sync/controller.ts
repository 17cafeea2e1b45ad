// Desktop synchronisation: the only code of the view that sends desktop commands.
// One queue serialises the work, operation numbers drop stale results, window events are
// deferred while busy, and pollers keep the model and the desktop in agreement.
import { t } from '../i18n';
import { cardTitle, shownCard, type DockAction, type DockEntry, type DockModel } from '../model';
import type { TileSlot, WindowInfo } from '../native/types';
import { slotsForView } from '../split/slots';
import type { DockStore } from '../state/dockStore';
import { currentBarThickness, isHiddenApp, viewKey, type Settings } from '../state/settings';
import type { KeyValueStorage } from '../state/storage';
import { readSavedLayout, type SavedLayout } from '../state/stores';
import { LockBook } from './locks';
import { OperationQueue } from './queue';
import { pushRecent, recentFromClosedWindow } from './recent';

export type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

/** Intervals and limits of the synchronisation (milliseconds). */
export const SYNC_TIMINGS = {
  statusPoll: 250,
  foregroundPoll: 300,
  foregroundGiveUp: 3000,
  dockMinimisedPoll: 500,
  dockMinimisedTest: 40,
  watchdog: 2000,
  busyTimeout: 15_000,
  splitDragTimeout: 15_000,
  overlapRetileWindow: 2500,
  autoJoinLock: 700,
  restoreSettle: 200,
  expandAgain1: 350,
  expandAgain2: 900,
} as const;

export interface TileReply {
  ok: boolean;
  thumbnails?: Record<string, string> | null;
}

export interface WindowStatus {
  hwnd: number;
  is_closed: boolean;
  is_minimized: boolean;
  is_maximized: boolean;
  is_fullscreen: boolean;
  is_pointer_down: boolean;
  is_overlapping_dock: boolean;
}

export interface WindowsChanged {
  live_hwnds?: number[];
  added_items?: WindowInfo[];
}

interface ShownView {
  windows: DockEntry[];
  split2: DockModel['split2Orientation'];
  variant: DockModel['split3Variant'];
}

interface OpenRequest {
  card: DockEntry;
  operation: number;
  shrinkWhenEmpty: boolean;
}

/** What the synchronisation needs from the interface (bar, split drag, launcher). */
export interface SyncUi {
  showNotice(text: string): void;
  /** Shrinks the dock window back to its bar. */
  shrinkDock(): void;
  /** The launcher, the settings panel or a context menu is open. */
  isPanelOpen(): boolean;
  /** A split drag runs, and since when. */
  splitDragStartedAt(): number | null;
  /** Drops a split drag without any command (dock minimised, watchdog). */
  cancelSplitDrag(): void;
  setRefreshing(spinning: boolean): void;
  /** The sorted handles of the view collapsed by Collapse ("Open last"). */
  rememberCollapsed(handles: number[]): void;
}

export const inertUi: SyncUi = {
  showNotice: () => undefined,
  shrinkDock: () => undefined,
  isPanelOpen: () => false,
  splitDragStartedAt: () => null,
  cancelSplitDrag: () => undefined,
  setRefreshing: () => undefined,
  rememberCollapsed: () => undefined,
};

export interface SyncOptions {
  invoke: Invoke;
  store: DockStore;
  settings: () => Settings;
  storage: KeyValueStorage;
  locks?: LockBook;
  ui?: Partial<SyncUi>;
  now?: () => number;
  /** The dock window's minimised state (the shell's window state). */
  isDockMinimized?: () => Promise<boolean>;
}

const positive = (hwnds: Iterable<number>): number[] => [...hwnds].filter((h) => h > 0);
const unique = (hwnds: Iterable<number>): number[] => [...new Set(hwnds)];
const lower = (text: string | null | undefined): string => (text ?? '').toLowerCase();
const ignore = () => undefined;

function windowsOfCard(card: DockEntry): DockEntry[] {
  return card.is_group === true ? (card.group_items ?? []) : [card];
}

function holds(card: DockEntry, hwnd: number): boolean {
  return card.hwnd === hwnd || windowsOfCard(card).some((w) => w.hwnd === hwnd);
}

export class SyncController {
  readonly queue: OperationQueue;
  readonly locks: LockBook;
  readonly ui: SyncUi;
  private readonly invoke: Invoke;
  private readonly store: DockStore;
  private readonly settings: () => Settings;
  private readonly storage: KeyValueStorage;
  private readonly now: () => number;
  private readonly readDockMinimized: () => Promise<boolean>;

  lastTiled: number[] = [];
  tiledSet = new Set<number>();
  lastGood: ShownView | null = null;
  private openRunning = false;
  private pendingOpen: OpenRequest | null = null;
  private deferred: { live: number[]; added: WindowInfo[] } | null = null;
  private suppressAutoJoin = false;
  autoJoined: { key: string; hwnds: number[] } | null = null;
  covered = false;
  coveredTarget = 0;
  fitted = 0;
  lastTileAt = Number.NEGATIVE_INFINITY;
  private lastRetileOperation: number | null = null;
  dockMinimized = false;
  restoring = false;
  expandedToWorkArea = false;
  launching = false;
  private fetchSeq = 0;
  initialSyncDone = false;
  private foreground = { last: 0, candidate: null as { hwnd: number; since: number } | null };
  private dockChain: Promise<void> = Promise.resolve();
  private minimisedCheck: { running: boolean; again: boolean } = { running: false, again: false };
  private stopped = false;
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();

  constructor(options: SyncOptions) {
    this.invoke = options.invoke;
    this.store = options.store;
    this.settings = options.settings;
    this.storage = options.storage;
    this.now = options.now ?? (() => Date.now());
    this.locks = options.locks ?? new LockBook(options.storage);
    this.ui = { ...inertUi, ...options.ui };
    this.readDockMinimized = options.isDockMinimized ?? (() => Promise.resolve(false));
    this.queue = new OperationQueue(this.now, () => this.flushDeferred());
  }

  // ---- State tests --------------------------------------------------------------------------

  get busy(): boolean {
    return this.queue.busy;
  }

  get operation(): number {
    return this.queue.operation;
  }

  splitDragActive(): boolean {
    return this.ui.splitDragStartedAt() !== null;
  }

  /** No automatic placement and no fitting while occupied. */
  occupied(): boolean {
    return (
      this.dockMinimized || this.restoring || this.splitDragActive() || this.ui.isPanelOpen() || this.busy || this.launching
    );
  }

  private position(): Settings['dockPosition'] {
    return this.settings().dockPosition;
  }

  private barHeight(): number {
    return currentBarThickness(this.position());
  }

  private send(command: string, args: Record<string, unknown> = {}): void {
    this.invoke(command, args).catch(ignore);
  }

  private adminNotice(win: Pick<WindowInfo, 'title'>): void {
    this.ui.showNotice(t('notice.adminBlocked', { title: win.title }));
  }

  private clickAction(hwnd: number): DockAction {
    return this.settings().dockClickMode === 'alone'
      ? { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: hwnd }
      : { type: 'SELECT_DOCK_ITEM', clickedHwnd: hwnd };
  }

  private shownHandles(model: DockModel = this.store.get()): number[] {
    return positive(model.tiledWindows.map((w) => w.hwnd));
  }

  private viewOf(model: DockModel): ShownView {
    return { windows: model.tiledWindows, split2: model.split2Orientation, variant: model.split3Variant };
  }

  private later(ms: number, fn: () => void): void {
    if (this.stopped) return;
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      fn();
    }, ms);
    this.timers.add(timer);
  }

  private sleep(ms: number): Promise<void> {
    return new Promise((resolve) => this.later(ms, resolve));
  }

  begin(): number {
    return this.queue.begin();
  }

  end(): void {
    this.queue.end();
  }

  enqueue<T>(job: () => Promise<T>): Promise<T> {
    return this.queue.enqueue(job);
  }

  /** Begin, enqueue, end when the job has finished whatever branch it took. */
  private operate(job: (operation: number) => Promise<void>): Promise<void> {
    const operation = this.begin();
    return this.enqueue(() => job(operation))
      .catch((error: unknown) => console.error('[sync] operation failed:', error))
      .finally(() => this.end());
  }

  private async capture(hwnds: number[]): Promise<Record<string, string>> {
    if (hwnds.length === 0) return {};
    try {
      return (await this.invoke<Record<string, string> | null>('capture_window_thumbnails', { hwnds })) ?? {};
    } catch {
      return {};
    }
  }

  private async statusOf(hwnds: number[]): Promise<WindowStatus[] | null> {
    try {
      return (await this.invoke<WindowStatus[] | null>('check_tiled_windows_status', { hwnds })) ?? [];
    } catch {
      return null;
    }
  }

  // ---- Sync the view ------------------------------------------------------------------------

  async syncView(model: DockModel = this.store.get(), extraMinimize: number[] = [], capture: number[] = []): Promise<boolean> {
    const shown = model.tiledWindows.filter((w) => w.hwnd > 0);
    const handles = shown.map((w) => w.hwnd);
    const inView = new Set(handles);
    const key = viewKey(handles);
    const fromExtras: number[] = [];
    if (this.autoJoined && this.autoJoined.key !== key) {
      fromExtras.push(...this.autoJoined.hwnds.filter((h) => !inView.has(h)));
      this.autoJoined = null;
    }

    if (handles.length === 0) {
      for (const hwnd of positive(fromExtras)) this.send('minimize_window', { targetHwnd: hwnd });
      this.lastTiled = [];
      this.tiledSet = new Set();
      this.lastGood = { windows: [], split2: model.split2Orientation, variant: model.split3Variant };
      this.uncover();
      return true;
    }

    this.covered = false;
    const minimizeHwnds = positive(unique([...extraMinimize, ...this.lastTiled, ...this.tiledSet, ...fromExtras])).filter(
      (h) => !inView.has(h),
    );
    this.tiledSet = new Set(handles);
    const captureHwnds = positive(unique(capture)).filter((h) => !inView.has(h));

    this.queue.holdBusy();
    try {
      const lastKey = viewKey(this.lastTiled);
      if (lastKey !== '' && lastKey !== key) await this.cacheGeometry(this.lastTiled, lastKey);
      const position = this.position();
      const topBarHeight = this.barHeight();
      const lock = this.locks.lockedSlotsFor(shown);
      let reply: TileReply | null;
      if (shown.length === 1 && !lock) {
        reply = await this.invoke<TileReply>('activate_and_tile_below', {
          targetHwnd: handles[0],
          topBarHeight,
          position,
          minimizeHwnds,
          captureHwnds,
        });
      } else {
        reply = await this.invoke<TileReply>('tile_windows_layout', {
          slots: lock ? lock.slots : slotsForView(shown, model.split2Orientation, model.split3Variant),
          zOrder: lock?.zTop ?? null,
          topBarHeight,
          position,
          minimizeHwnds,
          captureHwnds,
        });
      }
      if (reply?.ok !== true) return false;
      this.lastTileAt = this.now();
      this.lastRetileOperation = null;
      this.lastTiled = handles;
      this.lastGood = this.viewOf(model);
      if (reply.thumbnails && Object.keys(reply.thumbnails).length > 0) {
        this.store.dispatch({ type: 'UPDATE_THUMBNAILS', thumbnails: reply.thumbnails });
      }
      return true;
    } catch (error) {
      console.error('syncLayoutToOs error:', error);
      return false;
    } finally {
      this.queue.end();
    }
  }

  private async cacheGeometry(hwnds: number[], key: string): Promise<void> {
    try {
      const [slots, zTop] = await Promise.all([
        this.invoke<TileSlot[]>('get_window_slots', { hwnds, topBarHeight: this.barHeight(), position: this.position() }),
        this.invoke<number[]>('get_window_z_order', { hwnds }),
      ]);
      if (Array.isArray(slots) && slots.length === hwnds.length) {
        this.locks.geometryCache.set(key, Array.isArray(zTop) ? { slots, zTop } : { slots });
      }
    } catch {
      // The geometry cache is a convenience; a failed read leaves it as it was.
    }
  }

  // ---- Fetch windows ------------------------------------------------------------------------

  private initialSavedLayout: SavedLayout | null = null;

  async fetchWindows(forced: boolean, afterLaunch = false): Promise<void> {
    const seq = ++this.fetchSeq;
    const operation = this.operation;
    this.ui.setRefreshing(true);
    try {
      const list = (await this.invoke<WindowInfo[] | null>('get_windows', { includeThumbnails: true })) ?? [];
      if (seq !== this.fetchSeq || this.stopped) return;
      if (!forced && !afterLaunch && (this.operation !== operation || this.busy)) return;
      const settings = this.settings();
      const winList = list.filter((w) => !isHiddenApp(w, settings));
      const savedLayout = forced ? (this.initialSyncDone ? readSavedLayout(this.storage) : this.initialSavedLayout) : null;
      const next = this.store.dispatch({
        type: 'SYNC_LIVE_WINDOWS',
        winList,
        forceReset: forced,
        savedLayout,
        keepSlotForTiled: settings.dockClickMode === 'alone',
      });
      if (!forced) return;
      this.initialSyncDone = true;
      this.lastTiled = this.shownHandles(next);
      this.tiledSet = new Set(this.lastTiled);
      this.lastGood = this.viewOf(next);
      if (next.tiledWindows.length >= 2) {
        void this.operate(async (begun) => {
          if (this.operation === begun) await this.syncView();
        });
      }
    } catch (error) {
      if (seq === this.fetchSeq) console.error('fetchWindows error:', error);
    } finally {
      if (seq === this.fetchSeq) this.ui.setRefreshing(false);
    }
  }

  /** Step 8 of the start-up: the first forced fetch with the layout read at page load. */
  firstFetch(savedLayout: SavedLayout | null): Promise<void> {
    this.initialSavedLayout = savedLayout;
    return this.fetchWindows(true);
  }

  // ---- Window events ------------------------------------------------------------------------

  onWindowsChanged(payload: WindowsChanged): void {
    const settings = this.settings();
    const live = Array.isArray(payload.live_hwnds) ? payload.live_hwnds : [];
    const added = (Array.isArray(payload.added_items) ? payload.added_items : []).filter((w) => !isHiddenApp(w, settings));
    if (this.splitDragActive() || this.busy || this.launching) {
      if (this.launching) this.suppressAutoJoin = true;
      if (!this.deferred) {
        this.deferred = { live, added };
        return;
      }
      const liveSet = new Set(live);
      const byHandle = new Map<number, WindowInfo>();
      for (const item of [...this.deferred.added, ...added]) byHandle.set(item.hwnd, item);
      this.deferred = { live, added: [...byHandle.values()].filter((w) => liveSet.has(w.hwnd)) };
      return;
    }
    this.store.dispatch({ type: 'PATCH_OS_WINDOWS', liveHwnds: live, addedItems: added });
    if (added.length > 0 && !this.suppressAutoJoin) this.autoJoin(added);
    this.suppressAutoJoin = false;
  }

  onWindowsRefreshed(payload: { items?: WindowInfo[] }): void {
    if (this.splitDragActive()) return;
    const items = Array.isArray(payload.items) ? payload.items : [];
    this.store.dispatch({ type: 'REFRESH_WINDOW_METADATA', items });
  }

  flushDeferred(): void {
    if (!this.deferred || this.splitDragActive() || this.busy || this.launching) return;
    const event = this.deferred;
    this.deferred = null;
    this.onWindowsChanged({ live_hwnds: event.live, added_items: event.added });
  }

  /** The launcher sets this while a launch runs; deferred events follow when it ends. */
  setLaunching(launching: boolean): void {
    this.launching = launching;
    if (!launching) this.flushDeferred();
  }

  // ---- Auto-join ----------------------------------------------------------------------------

  autoJoin(added: WindowInfo[]): void {
    const before = this.store.get();
    const shown = before.tiledWindows;
    if (this.shownHandles(before).length === 0 || this.dockMinimized) return;
    const shownSet = new Set(shown.map((w) => w.hwnd));
    const names = new Set(shown.map((w) => lower(w.process_name)));
    const extras = new Set(this.autoJoined?.hwnds ?? []);
    const candidates = added.filter(
      (w) =>
        !shownSet.has(w.hwnd) &&
        !extras.has(w.hwnd) &&
        (w as DockEntry).is_group !== true &&
        !w.is_minimized &&
        !w.is_elevated &&
        names.has(lower(w.process_name)),
    );
    if (candidates.length === 0) return;
    const previousKey = viewKey(shown.map((w) => w.hwnd));
    const wasLocked = this.locks.isLocked(previousKey);

    const notFitting: WindowInfo[] = [];
    for (const candidate of candidates) {
      const next = this.store.dispatch({ type: 'ADD_TO_VIEW', item: candidate });
      if (!next.tiledWindows.some((w) => w.hwnd === candidate.hwnd)) notFitting.push(candidate);
    }
    const after = this.store.get();
    const key = viewKey(after.tiledWindows.map((w) => w.hwnd));
    if (notFitting.length > 0) {
      const earlier = this.autoJoined?.key === key ? this.autoJoined.hwnds : [];
      notFitting.forEach((candidate, i) =>
        this.store.dispatch({ type: 'MOVE_AFTER_VIEW', hwnd: candidate.hwnd, offset: earlier.length + i }),
      );
      this.autoJoined = { key, hwnds: [...earlier, ...notFitting.map((w) => w.hwnd)] };
    }
    if (key === previousKey) return;
    this.lastTiled = this.shownHandles(after);
    this.tiledSet = new Set(this.lastTiled);
    this.lastGood = this.viewOf(after);
    if (!wasLocked && !this.settings().autoLockOnChange) return;
    this.later(SYNC_TIMINGS.autoJoinLock, () => {
      const hwnds = this.shownHandles();
      if (viewKey(hwnds) !== key) return;
      void (async () => {
        try {
          const [slots, zTop] = await Promise.all([
            this.invoke<TileSlot[]>('get_window_slots', { hwnds, topBarHeight: this.barHeight(), position: this.position() }),
            this.invoke<number[]>('get_window_z_order', { hwnds }),
          ]);
          if (Array.isArray(slots) && slots.length === hwnds.length) {
            this.locks.set(key, Array.isArray(zTop) ? { slots, zTop } : { slots });
          }
        } catch {
          // No lock without a reading.
        }
      })();
    });
  }

  // ---- Open card ----------------------------------------------------------------------------

  async openCard(card: DockEntry, action: DockAction, shrinkWhenEmpty: boolean): Promise<boolean> {
    const elevated = windowsOfCard(card).find((w) => w.is_elevated);
    if (elevated) {
      this.adminNotice(elevated);
      if (shrinkWhenEmpty) this.ui.shrinkDock();
      return false;
    }
    const operation = this.begin();
    try {
      const before = this.store.get();
      const next = this.store.dispatch(action);
      if (this.openRunning) {
        this.pendingOpen = { card, operation, shrinkWhenEmpty };
        return true;
      }
      if (next === before) {
        if (shrinkWhenEmpty && this.shownHandles(next).length === 0) this.ui.shrinkDock();
        return true;
      }
      this.lastGood ??= this.viewOf(before);
      this.openRunning = true;
      return await this.enqueue(() => this.openLoop({ card, operation, shrinkWhenEmpty }));
    } finally {
      this.end();
    }
  }

  private async openLoop(first: OpenRequest): Promise<boolean> {
    let request = first;
    try {
      for (;;) {
        if (this.pendingOpen) {
          request = this.pendingOpen;
          this.pendingOpen = null;
        }
        const ok = await this.syncView(this.store.get(), [], this.lastTiled);
        const model = this.store.get();
        const anyShown = model.tiledWindows.length > 0;
        if (anyShown && !ok && !this.pendingOpen && this.operation === request.operation && this.lastGood) {
          const good = this.lastGood;
          this.store.dispatch({ type: 'RESTORE_TILED_LAYOUT', tiledWindows: good.windows, split2Orientation: good.split2, split3Variant: good.variant });
          this.ui.showNotice(t('notice.openFailed', { title: cardTitle(request.card) }));
        }
        if (!anyShown && request.shrinkWhenEmpty) this.ui.shrinkDock();
        if (!this.pendingOpen) return ok;
      }
    } finally {
      this.openRunning = false;
      this.pendingOpen = null;
    }
  }

  /** A click on a card: the click action of the current mode. */
  openWithClick(card: DockEntry, shrinkWhenEmpty = false): Promise<boolean> {
    return this.openCard(card, this.clickAction(card.hwnd), shrinkWhenEmpty);
  }

  // ---- Minimise shown, Collapse, close ------------------------------------------------------

  minimiseShown(): Promise<void> {
    return this.operate(async () => {
      const model = this.store.get();
      if (!shownCard(model)) return;
      const targets = model.tiledWindows.filter((w) => w.hwnd > 0 && !w.is_elevated).map((w) => w.hwnd);
      const thumbnails = await this.capture(targets);
      for (const hwnd of targets) this.send('minimize_window', { targetHwnd: hwnd });
      this.store.dispatch({ type: 'MINIMIZE_ALONE' });
      this.store.dispatch({ type: 'UPDATE_THUMBNAILS', thumbnails });
      await this.syncView();
    });
  }

  collapse(): Promise<void> {
    return this.operate(async () => {
      const model = this.store.get();
      const targets = model.tiledWindows.filter((w) => w.hwnd > 0 && !w.is_elevated).map((w) => w.hwnd);
      const thumbnails = await this.capture(targets);
      await this.invoke('minimize_all_app_windows', {}).catch(ignore);
      const shown = model.tiledWindows.map((w) => w.hwnd).sort((a, b) => a - b);
      if (shown.length > 0) this.ui.rememberCollapsed(shown);
      this.store.dispatch({ type: 'COLLAPSE_ALL' });
      this.store.dispatch({ type: 'UPDATE_THUMBNAILS', thumbnails });
      await this.syncView();
    });
  }

  private findEntry(hwnd: number): DockEntry | undefined {
    const model = this.store.get();
    return (
      model.tiledWindows.find((w) => w.hwnd === hwnd) ??
      model.dockWindows.flatMap(windowsOfCard).find((w) => w.hwnd === hwnd) ??
      model.dockWindows.find((c) => c.hwnd === hwnd)
    );
  }

  private rememberClosed(win: DockEntry | undefined): void {
    const entry = recentFromClosedWindow(win?.exe_path);
    if (entry) pushRecent(this.storage, entry);
  }

  closeWindow(hwnd: number): Promise<void> {
    const entry = this.findEntry(hwnd);
    if (entry?.is_elevated) {
      this.adminNotice(entry);
      this.ui.shrinkDock();
      return Promise.resolve();
    }
    return this.operate(async () => {
      if (hwnd > 0) {
        try {
          const closed = await this.invoke<boolean>('close_window', { targetHwnd: hwnd });
          if (closed === false) {
            if (entry) this.adminNotice(entry);
            this.ui.shrinkDock();
            return;
          }
          this.rememberClosed(entry);
        } catch (error) {
          console.error('Close error:', error);
        }
      }
      this.store.dispatch({ type: 'REMOVE_WINDOW', hwnd });
      await this.syncView();
      if (this.store.get().tiledWindows.length === 0) this.ui.shrinkDock();
    });
  }

  /** Swipe to close: one window, a group card, or the shown group. */
  closeCard(card: DockEntry): Promise<void> {
    if (card.is_group !== true) return this.closeWindow(card.hwnd);
    return this.operate(async () => {
      const model = this.store.get();
      const isShown = shownCard(model)?.hwnd === card.hwnd;
      const members = isShown ? model.tiledWindows : (model.dockWindows.find((c) => c.hwnd === card.hwnd)?.group_items ?? card.group_items ?? []);
      const closed: number[] = [];
      let firstFailure: DockEntry | null = null;
      for (const member of members) {
        if (member.hwnd <= 0) {
          closed.push(member.hwnd);
          continue;
        }
        if (member.is_elevated) {
          firstFailure ??= member;
          continue;
        }
        let ok: boolean;
        try {
          ok = (await this.invoke<boolean>('close_window', { targetHwnd: member.hwnd })) === true;
        } catch {
          ok = false;
        }
        if (ok) {
          closed.push(member.hwnd);
          this.rememberClosed(member);
        } else {
          firstFailure ??= member;
        }
      }
      if (!isShown) this.store.dispatch({ type: 'UNGROUP_DOCK_ITEM', groupHwnd: card.hwnd });
      for (const hwnd of closed) this.store.dispatch({ type: 'REMOVE_WINDOW', hwnd });
      if (firstFailure) this.adminNotice(firstFailure);
      await this.syncView();
      if (this.store.get().tiledWindows.length === 0) this.ui.shrinkDock();
    });
  }

  /** Minimise one window: a fresh thumbnail first, then minimize_window. */
  async minimiseWindow(win: DockEntry): Promise<void> {
    if (win.is_elevated) {
      this.adminNotice(win);
      return;
    }
    if (win.hwnd <= 0) return;
    try {
      let thumbnail = win.thumbnail_base64;
      if (!win.is_minimized || !thumbnail) {
        const fresh = await this.capture([win.hwnd]);
        if (Object.keys(fresh).length > 0) this.store.dispatch({ type: 'UPDATE_THUMBNAILS', thumbnails: fresh });
        thumbnail = fresh[String(win.hwnd)] ?? thumbnail;
      }
      const done = await this.invoke<boolean>('minimize_window', { targetHwnd: win.hwnd });
      if (done === false) {
        this.adminNotice(win);
        return;
      }
      this.store.dispatch({
        type: 'REFRESH_WINDOW_METADATA',
        items: [{ ...win, is_minimized: true, is_active: false, thumbnail_base64: thumbnail }],
      });
    } catch (error) {
      console.error('minimize error:', error);
    }
  }

  /**
   * Hide an application: every window of the application leaves the model and the
   * tiled handles; the view is re-tiled when it changed and still shows a window.
   */
  dropApplication(appKeyOf: (win: WindowInfo) => string, key: string): void {
    const before = this.store.get();
    const all = [...before.tiledWindows, ...before.dockWindows.flatMap(windowsOfCard)];
    const hwnds = unique(all.filter((w) => appKeyOf(w) === key).map((w) => w.hwnd));
    if (hwnds.length === 0) return;
    const gone = new Set(hwnds);
    const next = this.store.dispatch({ type: 'DROP_WINDOWS', hwnds });
    this.lastTiled = this.lastTiled.filter((h) => !gone.has(h));
    this.tiledSet = new Set([...this.tiledSet].filter((h) => !gone.has(h)));
    if (next.tiledWindows !== before.tiledWindows && this.shownHandles(next).length > 0) void this.retile();
  }

  /**
   * The lock button and "shortcut-lock-view": unlocks a locked view;
   * otherwise locks the current geometry of the shown view, else the cached geometry, else the
   * table's slots of the card's own layout.
   */
  async toggleLock(card: DockEntry, isShownCard: boolean): Promise<void> {
    const model = this.store.get();
    const windows = isShownCard ? model.tiledWindows : windowsOfCard(card);
    const handles = positive(windows.map((w) => w.hwnd));
    const key = viewKey(handles);
    if (key === '') return;
    if (this.locks.isLocked(key)) {
      this.locks.remove(key);
      this.ui.showNotice(t('notice.viewUnlocked'));
      return;
    }
    let geometry: { slots: TileSlot[]; zTop?: number[] } | undefined;
    if (viewKey(this.shownHandles(model)) === key) {
      try {
        const [slots, zTop] = await Promise.all([
          this.invoke<TileSlot[]>('get_window_slots', { hwnds: handles, topBarHeight: this.barHeight(), position: this.position() }),
          this.invoke<number[]>('get_window_z_order', { hwnds: handles }),
        ]);
        if (Array.isArray(slots) && slots.length === handles.length) geometry = Array.isArray(zTop) ? { slots, zTop } : { slots };
      } catch {
        // Falls back to the cache, then to the table.
      }
    }
    geometry ??= this.locks.geometryCache.get(key);
    if (!geometry) {
      const positiveWindows = windows.filter((w) => w.hwnd > 0);
      geometry = isShownCard
        ? { slots: slotsForView(positiveWindows, model.split2Orientation, model.split3Variant) }
        : { slots: slotsForView(positiveWindows, card.group_split2_orientation ?? 'columns', card.group_variant ?? 'right') };
    }
    if (geometry.slots.length !== handles.length) return;
    this.locks.set(key, geometry);
    this.ui.showNotice(t('notice.viewLocked'));
  }

  retile(): Promise<void> {
    return this.operate(async (operation) => {
      if (this.operation === operation) await this.syncView();
    });
  }

  ungroupShown(): Promise<void> {
    return this.operate(async () => {
      const before = this.store.get();
      const next = this.store.dispatch({ type: 'UNGROUP_SHOWN' });
      if (next === before) return;
      const kept = new Set(next.tiledWindows.map((w) => w.hwnd));
      const splitOff = before.tiledWindows.map((w) => w.hwnd).filter((h) => !kept.has(h));
      await this.syncView(next, splitOff, splitOff);
    });
  }

  uncover(): void {
    if (!this.covered) return;
    this.covered = false;
    this.coveredTarget = 0;
    this.send('set_dock_covered_by_fullscreen', { covered: false, targetHwnd: 0 });
    this.send('dock_manager_to_top', { position: this.position(), barHeight: this.barHeight() });
  }

  private cover(hwnd: number): void {
    this.covered = true;
    this.coveredTarget = hwnd;
    this.send('set_dock_covered_by_fullscreen', { covered: true, targetHwnd: hwnd });
  }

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
          this.ui.showNotice(t('notice.fullscreenFailed', { title: win.title }));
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

  private onCard(hwnd: number): DockEntry | undefined {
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

  private chainDockJob(job: () => Promise<void>): void {
    this.dockChain = this.dockChain.then(job).catch((error: unknown) => console.error('[sync] dock window job failed:', error));
  }

  /** Waits ms; false as soon as the test fails (checked every 40 ms) or the controller stops. */
  private async holdsFor(ms: number, test: () => boolean): Promise<boolean> {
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

  private retileFitted(): void {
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
  private poll(ms: number, cycle: () => Promise<void> | void): void {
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

  /** Step 9 of the start-up: events, status poll, dock-minimised watcher, foreground watcher. */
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
      for (const off of offs) off();
    });
  }

  stop(): void {
    this.stopped = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
