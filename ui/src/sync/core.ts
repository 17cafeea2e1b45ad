// Desktop synchronisation: the only code of the view that sends desktop commands. The core
// holds the queue and operation numbers, syncs the shown view to the desktop, fetches windows,
// defers window events while busy, joins a program's new windows to its view and opens cards.
// User operations (operations.ts) and the pollers (watchers.ts) build on it.
import type { PageCommand } from '../native/commands';
import { cardTitle, type DockAction, type DockEntry, type DockModel } from '../model';
import type { TileSlot, WindowInfo } from '../native/types';
import { slotsForView } from '../model/slots';
import type { DockStore } from '../state/dockStore';
import { viewKey } from '../model/keys';
import { currentBarThickness, isHiddenApp, type Settings } from '../state/settings';
import type { KeyValueStorage } from '../state/storage';
import type { SavedLayout } from '../model';
import { readSavedLayout } from '../state/stores';
import { LockBook, type ViewGeometry } from './locks';
import { OperationQueue } from './queue';
import {
  SYNC_TIMINGS,
  ignore,
  inertUi,
  lower,
  modelHandles,
  positive,
  unique,
  windowsOfCard,
  type Invoke,
  type OpenRequest,
  type ShownView,
  type SyncOptions,
  type SyncUi,
  type TileReply,
  type WindowStatus,
  type WindowsChanged,
} from './types';

export class SyncCore {
  readonly queue: OperationQueue;
  readonly locks: LockBook;
  readonly ui: SyncUi;
  protected readonly invoke: Invoke;
  protected readonly store: DockStore;
  protected readonly settings: () => Settings;
  protected readonly storage: KeyValueStorage;
  protected readonly now: () => number;
  protected readonly readDockMinimized: () => Promise<boolean>;

  lastTiled: number[] = [];
  tiledSet = new Set<number>();
  lastGood: ShownView | null = null;
  protected openRunning = false;
  protected pendingOpen: OpenRequest | null = null;
  protected deferred: { live: number[]; added: WindowInfo[] } | null = null;
  protected suppressAutoJoin = false;
  autoJoined: { key: string; hwnds: number[] } | null = null;
  covered = false;
  coveredTarget = 0;
  fitted = 0;
  lastTileAt = Number.NEGATIVE_INFINITY;
  protected lastRetileOperation: number | null = null;
  dockMinimized = false;
  restoring = false;
  expandedToWorkArea = false;
  launching = false;
  protected fetchSeq = 0;
  initialSyncDone = false;
  protected foreground = { last: 0, candidate: null as { hwnd: number; since: number } | null };
  protected dockChain: Promise<void> = Promise.resolve();
  protected minimisedCheck: { running: boolean; again: boolean } = { running: false, again: false };
  protected stopped = false;
  protected readonly timers = new Set<ReturnType<typeof setTimeout>>();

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
    this.locks.liveHandles = () => modelHandles(this.store.get());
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

  protected position(): Settings['dockPosition'] {
    return this.settings().dockPosition;
  }

  protected barHeight(): number {
    return currentBarThickness(this.position());
  }

  protected send(command: PageCommand, args: Record<string, unknown> = {}): void {
    this.invoke(command, args).catch(ignore);
  }

  protected adminNotice(win: Pick<WindowInfo, 'title'>): void {
    this.ui.showNotice('notice.adminBlocked', { title: win.title });
  }

  protected clickAction(hwnd: number): DockAction {
    return this.settings().dockClickMode === 'alone'
      ? { type: 'SELECT_DOCK_ITEM_ALONE', clickedHwnd: hwnd }
      : { type: 'SELECT_DOCK_ITEM', clickedHwnd: hwnd };
  }

  protected shownHandles(model: DockModel = this.store.get()): number[] {
    return positive(model.tiledWindows.map((w) => w.hwnd));
  }

  protected viewOf(model: DockModel): ShownView {
    return { windows: model.tiledWindows, split2: model.split2Orientation, variant: model.split3Variant };
  }

  protected later(ms: number, fn: () => void): void {
    if (this.stopped) return;
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      fn();
    }, ms);
    this.timers.add(timer);
  }

  protected sleep(ms: number): Promise<void> {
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
  protected operate(job: (operation: number) => Promise<void>): Promise<void> {
    const operation = this.begin();
    return this.enqueue(() => job(operation))
      .catch((error: unknown) => console.error('[sync] operation failed:', error))
      .finally(() => this.end());
  }

  protected async capture(hwnds: number[]): Promise<Record<string, string>> {
    if (hwnds.length === 0) return {};
    try {
      return (await this.invoke<Record<string, string> | null>('capture_window_thumbnails', { hwnds })) ?? {};
    } catch {
      return {};
    }
  }

  protected async statusOf(hwnds: number[]): Promise<WindowStatus[] | null> {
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

  /** The current slots and z-order of these windows; null on failure or unless one slot came back per window. */
  protected async readGeometry(hwnds: number[]): Promise<ViewGeometry | null> {
    try {
      const [slots, zTop] = await Promise.all([
        this.invoke<TileSlot[]>('get_window_slots', { hwnds, topBarHeight: this.barHeight(), position: this.position() }),
        this.invoke<number[]>('get_window_z_order', { hwnds }),
      ]);
      if (!Array.isArray(slots) || slots.length !== hwnds.length) return null;
      return Array.isArray(zTop) ? { slots, zTop } : { slots };
    } catch {
      return null;
    }
  }

  protected async cacheGeometry(hwnds: number[], key: string): Promise<void> {
    // The geometry cache is a convenience; a failed read leaves it as it was.
    const geometry = await this.readGeometry(hwnds);
    if (geometry) this.locks.geometryCache.set(key, geometry);
  }

  // ---- Fetch windows ------------------------------------------------------------------------

  protected initialSavedLayout: SavedLayout | null = null;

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
      this.ui.windowsListed();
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
      const windows = this.store.get().tiledWindows.filter((w) => w.hwnd > 0);
      if (viewKey(windows.map((w) => w.hwnd)) !== key) return;
      void this.readGeometry(windows.map((w) => w.hwnd)).then((geometry) => {
        if (geometry) this.locks.lock(windows, geometry);
      });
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

  protected async openLoop(first: OpenRequest): Promise<boolean> {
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
          this.ui.showNotice('notice.openFailed', { title: cardTitle(request.card) });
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

  uncover(): void {
    if (!this.covered) return;
    this.covered = false;
    this.coveredTarget = 0;
    this.send('set_dock_covered_by_fullscreen', { covered: false, targetHwnd: 0 });
    this.send('dock_manager_to_top', { position: this.position(), barHeight: this.barHeight() });
  }

  protected cover(hwnd: number): void {
    this.covered = true;
    this.coveredTarget = hwnd;
    this.send('set_dock_covered_by_fullscreen', { covered: true, targetHwnd: hwnd });
  }
}
