// The user's operations on the desktop: minimise the shown view, Collapse, close a window or a
// card, minimise one window, hide an application, re-tile, ungroup the shown view, launch a program.
import { shownCard, type DockEntry } from '../model';
import type { WindowInfo } from '../native/types';
import { SyncCore } from './core';
import { pushRecent, recentFromClosedWindow } from './recent';
import type { RecentApp } from '../state/stores';
import { ignore, sameHandles, unique, windowsOfCard } from './types';

export class SyncOperations extends SyncCore {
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

  protected findEntry(hwnd: number): DockEntry | undefined {
    const model = this.store.get();
    return (
      model.tiledWindows.find((w) => w.hwnd === hwnd) ??
      model.dockWindows.flatMap(windowsOfCard).find((w) => w.hwnd === hwnd) ??
      model.dockWindows.find((c) => c.hwnd === hwnd)
    );
  }

  protected rememberClosed(win: DockEntry | undefined): void {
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
    // The reducer may hand back a new list of the same windows: compare the windows themselves.
    const changed = !sameHandles(next.tiledWindows, before.tiledWindows);
    if (changed && this.shownHandles(next).length > 0) void this.retile();
  }

  // ---- Launch -------------------------------------------------------------------------------

  /**
   * Starts a program from the launcher: it goes first in the recent launches, the native core
   * starts it and places its window below the bar, and that window becomes the shown view
   * without another tiling. `started` runs when the job begins (the launcher closes then).
   * Resolves to the new window's handle, or 0 when no window was placed.
   */
  async launchProgram(entry: RecentApp, started: () => void = () => undefined): Promise<number> {
    pushRecent(this.storage, entry);
    this.setLaunching(true);
    const operation = this.begin();
    try {
      return await this.enqueue(async () => {
        started();
        const hwnd = Number(await this.invoke<number>('launch_program_at', { cmd: entry.cmd, topBarHeight: this.barHeight(), position: this.position() }));
        await this.fetchWindows(false, true);
        if (!(hwnd > 0) || this.operation !== operation) return hwnd > 0 ? hwnd : 0;
        await this.showLaunched(hwnd);
        return hwnd;
      });
    } catch (error) {
      console.error('Launch error:', error);
      return 0;
    } finally {
      this.setLaunching(false);
      this.end();
    }
  }

  /** The launched window, already placed by the native core, becomes the shown view. */
  protected async showLaunched(hwnd: number): Promise<void> {
    const before = this.store.get().tiledWindows.filter((w) => w.hwnd > 0 && w.hwnd !== hwnd);
    const thumbnails = await this.capture(before.filter((w) => !w.is_elevated).map((w) => w.hwnd));
    const next = this.store.dispatch(this.clickAction(hwnd));
    this.store.dispatch({ type: 'UPDATE_THUMBNAILS', thumbnails });
    this.lastTileAt = this.now();
    this.lastRetileOperation = null;
    this.lastTiled = this.shownHandles(next);
    this.tiledSet = new Set([...this.tiledSet, ...this.lastTiled]);
    this.lastGood = this.viewOf(this.store.get());
    const shownNow = new Set(this.lastTiled);
    for (const left of before.filter((w) => !shownNow.has(w.hwnd))) this.send('minimize_window', { targetHwnd: left.hwnd });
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
}
