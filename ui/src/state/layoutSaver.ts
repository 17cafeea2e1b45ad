// Saving the dock layout: 300 ms after the last change of the strip, the shown
// view or tiledSourceIndex, only once the first forced sync has run, never for an empty model.
import { saveLayout, type DockModel } from '../model';
import type { DockStore } from './dockStore';
import type { KeyValueStorage } from './storage';
import { writeSavedLayout } from './stores';

export const LAYOUT_SAVE_DELAY_MS = 300;

const layoutChanged = (next: DockModel, previous: DockModel): boolean =>
  next.dockWindows !== previous.dockWindows ||
  next.tiledWindows !== previous.tiledWindows ||
  next.tiledSourceIndex !== previous.tiledSourceIndex ||
  next.aloneSlot !== previous.aloneSlot;

export function startLayoutSaver(store: DockStore, storage: KeyValueStorage, initialSyncDone: () => boolean): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const save = () => {
    timer = null;
    const model = store.get();
    if (!initialSyncDone()) return;
    if (model.dockWindows.length === 0 && model.tiledWindows.length === 0) return;
    writeSavedLayout(storage, saveLayout(model));
  };
  const unsubscribe = store.subscribe((next, previous) => {
    if (!layoutChanged(next, previous)) return;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(save, LAYOUT_SAVE_DELAY_MS);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearTimeout(timer);
  };
}
