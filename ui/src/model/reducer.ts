// dockReducer: one named action in, the next model out (the same object when nothing changed).
import type { DockAction } from './actions';
import { collapseAll, minimizeAlone, selectDockItem, selectDockItemAlone } from './clicks';
import { dropToSplit } from './dropToSplit';
import { deepEqual } from './equal';
import {
  addToView, closeTiled, fullscreenDetachTiled, minimizeTiled, restoreTiledLayout, setViewLayout, toggleSplit2Orientation, ungroupShown,
} from './shown';
import {
  addDockWindow, dropWindows, extractFromGroup, groupCards, moveAfterView, removeWindow, reorderDock, ungroupDockItem, updateThumbnails,
} from './strip';
import { patchOsWindows, refreshWindowMetadata, syncLiveWindows } from './sync';
import type { DockModel } from './types';

export function initialDockModel(): DockModel {
  return {
    tiledWindows: [],
    dockWindows: [],
    split2Orientation: 'columns',
    split3Variant: 'right',
    aloneSlot: null,
    tiledSourceIndex: null,
  };
}

function reduce(model: DockModel, action: DockAction): DockModel {
  switch (action.type) {
    case 'SYNC_LIVE_WINDOWS': return syncLiveWindows(model, action);
    case 'PATCH_OS_WINDOWS': return patchOsWindows(model, action.liveHwnds, action.addedItems);
    case 'REFRESH_WINDOW_METADATA': return refreshWindowMetadata(model, action.items);
    case 'SELECT_DOCK_ITEM': return selectDockItem(model, action.clickedHwnd);
    case 'SELECT_DOCK_ITEM_ALONE': return selectDockItemAlone(model, action.clickedHwnd);
    case 'MINIMIZE_ALONE': return minimizeAlone(model);
    case 'COLLAPSE_ALL': return collapseAll(model);
    case 'UNGROUP_DOCK_ITEM': return ungroupDockItem(model, action.groupHwnd);
    case 'ADD_DOCK_WINDOW': return addDockWindow(model, action.item);
    case 'ADD_TO_VIEW': return addToView(model, action.item);
    case 'DROP_WINDOWS': return dropWindows(model, action.hwnds);
    case 'GROUP_CARDS': return groupCards(model, action.cardHwnds);
    case 'MOVE_AFTER_VIEW': return moveAfterView(model, action.hwnd, action.offset);
    case 'EXTRACT_FROM_GROUP': return extractFromGroup(model, action.hwnd);
    case 'UNGROUP_SHOWN': return ungroupShown(model);
    case 'TOGGLE_SPLIT2_ORIENTATION': return toggleSplit2Orientation(model, action.hwnd);
    case 'SET_VIEW_LAYOUT': return setViewLayout(model, action.hwnd, action.variant, action.rotate);
    case 'DROP_TO_SPLIT': return dropToSplit(model, action.draggedHwnd, action.dropSlot);
    case 'MINIMIZE_TILED': return minimizeTiled(model, action.hwnd);
    case 'CLOSE_TILED': return closeTiled(model, action.hwnd);
    case 'FULLSCREEN_DETACH_TILED': return fullscreenDetachTiled(model, action.hwnd);
    case 'REMOVE_WINDOW': return removeWindow(model, action.hwnd);
    case 'REORDER_DOCK': return reorderDock(model, action.orderedHwnds);
    case 'UPDATE_THUMBNAILS': return updateThumbnails(model, action.thumbnails);
    case 'RESTORE_TILED_LAYOUT':
      return restoreTiledLayout(model, action.tiledWindows, action.split2Orientation, action.split3Variant);
    default:
      return model;
  }
}

export function dockReducer(model: DockModel, action: DockAction): DockModel {
  const next = reduce(model, action);
  return next === model || deepEqual(next, model) ? model : next;
}
