// The launcher's state and rules outside React: opening and closing in the enlarged dock
// window, the "open-launcher" shortcut, the query and the selected row, the keys, the
// installed list and the icons, and what choosing a row does (launch a program, run the typed
// command, switch to an open window). The desktop work itself goes through the synchronisation.
import type { BarController } from '../bar/barController';
import { dockWindow } from '../native';
import type { DockStore } from '../state/dockStore';
import { Observable } from '../state/observable';
import type { KeyValueStorage } from '../state/storage';
import { readRecentApps } from '../state/stores';
import type { Invoke, SyncController } from '../sync/controller';
import { iconRequests, launcherRows, moveSelection, quickLaunchEntries, type LaunchEntry, type LauncherRow } from './search';

export interface LauncherSnapshot {
  query: string;
  selected: number;
  installed: LaunchEntry[];
  installedArrived: boolean;
  icons: Readonly<Record<string, string>>;
  recent: LaunchEntry[];
  /** Grows whenever the search field should take the focus. */
  focusSeq: number;
}

export interface LauncherOptions {
  invoke: Invoke;
  bar: BarController;
  store: DockStore;
  sync: SyncController;
  storage: KeyValueStorage;
  /** Asks the shell to give the dock window the keyboard focus. */
  focusDock?: () => Promise<unknown>;
}

/** After the shortcut brought the dock window back: first wait, then checks, then give up waiting. */
export const SHORTCUT_TIMINGS = { firstWait: 150, check: 50, maxWait: 2000 } as const;

export class LauncherController extends Observable<LauncherSnapshot> {
  private readonly requested = new Set<string>();
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private readonly invoke: Invoke;
  private readonly bar: BarController;
  private readonly store: DockStore;
  private readonly sync: SyncController;
  private readonly storage: KeyValueStorage;
  private readonly focusDock: () => Promise<unknown>;
  private installedSeq = 0;

  constructor(options: LauncherOptions) {
    super({ query: '', selected: 0, installed: [], installedArrived: false, icons: {}, recent: [], focusSeq: 0 });
    this.invoke = options.invoke;
    this.bar = options.bar;
    this.store = options.store;
    this.sync = options.sync;
    this.storage = options.storage;
    this.focusDock = options.focusDock ?? (() => dockWindow.focus());
  }

  private later(ms: number, fn: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      fn();
    }, ms);
    this.timers.add(timer);
  }

  /** Runs the opening steps whenever the bar opens the launcher panel. */
  attach(): () => void {
    let wasOpen = this.isOpen();
    const unsubscribe = this.bar.subscribe(() => {
      const open = this.isOpen();
      if (open && !wasOpen) this.onOpened();
      wasOpen = open;
    });
    return () => {
      unsubscribe();
      for (const timer of this.timers) clearTimeout(timer);
      this.timers.clear();
    };
  }

  isOpen(): boolean {
    return this.bar.get().panel === 'launcher';
  }

  /** "Open App": the menu and the settings panel close, the window is enlarged, then the launcher opens. */
  open(): void {
    if (!this.isOpen()) this.bar.openPanel('launcher');
  }

  /** The cross, the backdrop, Escape. */
  close(): void {
    this.bar.dismissPanel({ only: 'launcher' });
  }

  /** "shortcut-open-launcher": closes an open launcher; when the dock window is being brought back, waits for it. */
  onShortcut(restoring: boolean): void {
    if (this.isOpen()) {
      this.close();
      return;
    }
    if (!restoring) {
      this.open();
      return;
    }
    let waited = 0;
    const check = () => {
      if ((this.sync.dockMinimized || this.sync.restoring) && waited < SHORTCUT_TIMINGS.maxWait) {
        waited += SHORTCUT_TIMINGS.check;
        this.later(SHORTCUT_TIMINGS.check, check);
        return;
      }
      this.open();
    };
    this.later(SHORTCUT_TIMINGS.firstWait, check);
  }

  private onOpened(): void {
    this.set({ query: '', selected: 0, recent: readRecentApps(this.storage), focusSeq: this.get().focusSeq + 1 });
    const seq = ++this.installedSeq;
    this.invoke<Array<{ name: string; path: string }> | null>('list_installed_apps', {})
      .then((apps) => {
        if (seq !== this.installedSeq) return;
        const installed = (Array.isArray(apps) ? apps : [])
          .filter((app) => typeof app?.name === 'string' && typeof app.path === 'string')
          .map((app) => ({ name: app.name, cmd: app.path }));
        this.set({ installed, installedArrived: true });
        this.requestIcons();
      })
      .catch((error: unknown) => console.error('list_installed_apps error:', error));
    this.focusDock().catch(() => undefined);
    this.requestIcons();
  }

  // ---- Query, rows and keys -----------------------------------------------------------------

  rows(): LauncherRow[] {
    const { query, recent, installed } = this.get();
    return launcherRows(query, { recent, quick: quickLaunchEntries(), installed });
  }

  setQuery(query: string): void {
    this.set({ query, selected: 0 });
    this.requestIcons();
  }

  hover(index: number): void {
    if (index !== this.get().selected) this.set({ selected: index });
  }

  /** The launcher's keys; true when the key was used. */
  onKey(key: string): boolean {
    const count = this.rows().length;
    switch (key) {
      case 'ArrowDown':
      case 'ArrowUp':
        this.set({ selected: moveSelection(this.get().selected, key === 'ArrowDown' ? 1 : -1, count) });
        return true;
      case 'Enter':
        this.enter();
        return true;
      case 'Escape':
        this.close();
        return true;
      default:
        return false;
    }
  }

  /** Enter: the selected row (capped at the last one); with an empty query the first recent entry. */
  enter(): void {
    if (this.get().query.trim() === '') {
      const first = this.get().recent[0];
      if (first) this.launch(first);
      return;
    }
    const rows = this.rows();
    const row = rows[Math.min(this.get().selected, rows.length - 1)];
    if (row) this.choose(row);
  }

  choose(row: LauncherRow): void {
    this.launch(row.entry);
  }

  /** Starts a program; the launcher closes when the launch job begins. */
  launch(entry: LaunchEntry): void {
    void this.sync.launchProgram(entry, () => {
      this.close();
      this.set({ query: '', selected: 0 });
    });
  }

  // ---- Icons --------------------------------------------------------------------------------

  /** One get_app_icons call for the path commands shown that were not asked for yet; a failure asks again later. */
  requestIcons(): void {
    if (!this.isOpen()) return;
    const paths = iconRequests(this.rows(), this.get().recent, this.requested);
    if (paths.length === 0) return;
    for (const path of paths) this.requested.add(path);
    this.invoke<Record<string, string> | null>('get_app_icons', { paths })
      .then((icons) => {
        if (icons && typeof icons === 'object') this.set({ icons: { ...this.get().icons, ...icons } });
      })
      .catch(() => {
        for (const path of paths) this.requested.delete(path);
      });
  }
}
