// The panel slot of the enlarged dock window. The launcher and the settings panel
// register their components here; the bar's buttons open whichever is registered.
// An open panel is modal: it takes the focus, Tab stays inside it, and closing it gives the
// focus back to the control that opened it.
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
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

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The controls of the panel that Tab reaches, in document order. */
function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0);
}

/** Tab and Shift+Tab go round the panel's controls instead of leaving for the bar behind it. */
function keepTabInside(event: KeyboardEvent<HTMLElement>): void {
  if (event.key !== 'Tab') return;
  const controls = focusables(event.currentTarget);
  if (controls.length === 0) return;
  const index = controls.indexOf(document.activeElement as HTMLElement);
  const next = event.shiftKey ? (index <= 0 ? controls.length - 1 : index - 1) : index < 0 || index === controls.length - 1 ? 0 : index + 1;
  event.preventDefault();
  controls[next]?.focus();
}

export function PanelSlot() {
  const { bar } = useServices();
  const state = useBarState();
  const slotRef = useRef<HTMLDivElement>(null);
  const open = state.panel !== null && panels.has(state.panel) ? state.panel : null;

  useEffect(() => {
    if (open === null) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const slot = slotRef.current;
    // After the panel's own first focus (the launcher's search field), when it took none.
    const frame = requestAnimationFrame(() => {
      if (slot && !slot.contains(document.activeElement)) focusables(slot)[0]?.focus();
    });
    return () => {
      cancelAnimationFrame(frame);
      const active = document.activeElement;
      const lost = !active || active === document.body || !active.isConnected || slot?.contains(active) === true;
      if (opener?.isConnected && lost) opener.focus();
    };
  }, [open]);

  if (open === null) return null;
  const render = panels.get(open);
  if (!render) return null;
  return (
    <div ref={slotRef} className="panel-slot" onKeyDown={keepTabInside}>
      {render({ close: () => bar.closePanel() })}
    </div>
  );
}
