// The desktop synchronisation as the rest of the view imports it.
export { SyncController } from './watchers';
export { SYNC_TIMINGS, inertUi } from './types';
export type { Invoke, SyncOptions, SyncUi, TileReply, WindowStatus, WindowsChanged } from './types';
