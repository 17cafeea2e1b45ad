// The split drag as React sees it: the controller is given by the page that composes the dock.
import { createContext, useContext } from 'react';
import type { SplitDragController } from './splitDrag';

export const SplitDragContext = createContext<SplitDragController | null>(null);

export function useSplitDrag(): SplitDragController {
  const split = useContext(SplitDragContext);
  if (!split) throw new Error('SplitDragContext missing');
  return split;
}
