// The panel slot of the enlarged dock window. The launcher and the settings panel
// register their components here; the bar's buttons open whichever is registered.
import type { ReactNode } from 'react';
import type { PanelKind } from './barController';
import { useBarState, useServices } from './context';

export interface PanelProps {
  /** Closes the panel and shrinks the dock window. */
  close(): void;
}

const panels = new Map<PanelKind, (props: PanelProps) => ReactNode>();

/** `render` returns the panel's element, e.g. `(props) => <Launcher {...props} />`. */
export function registerPanel(kind: PanelKind, render: (props: PanelProps) => ReactNode): void {
  panels.set(kind, render);
}

export function hasPanel(kind: PanelKind): boolean {
  return panels.has(kind);
}

export function PanelSlot() {
  const { bar } = useServices();
  const state = useBarState();
  if (!state.panel) return null;
  const render = panels.get(state.panel);
  if (!render) return null;
  return <>{render({ close: () => bar.closePanel() })}</>;
}
