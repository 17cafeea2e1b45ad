// The dock model: a pure reducer over the shown view and the cards of the strip.
export { initialDockModel, dockReducer } from './reducer';
export { shownCard, stripCards, aloneMatches, preferredWindow, normalize } from './view';
export { saveLayout, restoreLayout, type RestoredLayout } from './layout';
export { removeFromShown, rotateOrder } from './removal';
export { nextSyntheticId, resetSyntheticIds, setGroupTitleFormatter, groupTitle, cardTitle } from './groups';
export type { DockAction, DockActionType } from './actions';
export { placeDrop } from './dropToSplit';
export type { DropSlot } from './dropToSplit';
export type { SavedLayout, SavedLayoutEntry, SavedWindowRef } from './types';
export type { DockModel, DockEntry, AloneSlot, CardFlash, LayoutVariant, Split2Orientation } from './types';
