// The named actions of the dock model with their exact payload keys.
import type { WindowInfo } from '../native/types';
import type { SavedLayout } from './types';
import type { DropSlot } from './dropToSplit';
import type { DockEntry, LayoutVariant, Split2Orientation } from './types';

export type DockAction =
  | { type: 'SYNC_LIVE_WINDOWS'; winList: WindowInfo[]; forceReset?: boolean; savedLayout?: SavedLayout | null; keepSlotForTiled?: boolean }
  | { type: 'PATCH_OS_WINDOWS'; liveHwnds: number[]; addedItems: WindowInfo[] }
  | { type: 'REFRESH_WINDOW_METADATA'; items: WindowInfo[] }
  | { type: 'SELECT_DOCK_ITEM'; clickedHwnd: number }
  | { type: 'SELECT_DOCK_ITEM_ALONE'; clickedHwnd: number }
  | { type: 'MINIMIZE_ALONE' }
  | { type: 'COLLAPSE_ALL' }
  | { type: 'UNGROUP_DOCK_ITEM'; groupHwnd: number }
  | { type: 'ADD_DOCK_WINDOW'; item: DockEntry }
  | { type: 'ADD_TO_VIEW'; item: DockEntry }
  | { type: 'DROP_WINDOWS'; hwnds: number[] }
  | { type: 'GROUP_CARDS'; cardHwnds: number[] }
  | { type: 'MOVE_AFTER_VIEW'; hwnd: number; offset: number }
  | { type: 'EXTRACT_FROM_GROUP'; hwnd: number }
  | { type: 'UNGROUP_SHOWN' }
  | { type: 'TOGGLE_SPLIT2_ORIENTATION'; hwnd: number }
  | { type: 'SET_VIEW_LAYOUT'; hwnd: number; variant?: LayoutVariant; rotate?: boolean }
  | { type: 'DROP_TO_SPLIT'; draggedHwnd: number; dropSlot: DropSlot }
  | { type: 'MINIMIZE_TILED'; hwnd: number }
  | { type: 'CLOSE_TILED'; hwnd: number }
  | { type: 'FULLSCREEN_DETACH_TILED'; hwnd: number }
  | { type: 'REMOVE_WINDOW'; hwnd: number }
  | { type: 'REORDER_DOCK'; orderedHwnds: number[] }
  | { type: 'UPDATE_THUMBNAILS'; thumbnails: Record<string, string> }
  | {
      type: 'RESTORE_TILED_LAYOUT';
      tiledWindows: DockEntry[];
      split2Orientation: Split2Orientation;
      split3Variant: LayoutVariant;
    };

export type DockActionType = DockAction['type'];
