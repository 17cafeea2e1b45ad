// The dock model as the page holds it: one reference, updated synchronously by every
// dispatch, so asynchronous code that runs before the next render
// reads the latest model. Components subscribe to re-render.
import { dockReducer, initialDockModel, type DockAction, type DockModel } from '../model';

export type DockListener = (next: DockModel, previous: DockModel, action: DockAction) => void;

export class DockStore {
  private model: DockModel;
  private readonly listeners = new Set<DockListener>();

  constructor(initial: DockModel = initialDockModel()) {
    this.model = initial;
  }

  /** The current model (the reference every dispatch updates). */
  get = (): DockModel => this.model;

  /** Applies one action and returns the new model at once (the same object when nothing changed). */
  dispatch = (action: DockAction): DockModel => {
    const previous = this.model;
    const next = dockReducer(previous, action);
    if (next === previous) return previous;
    this.model = next;
    for (const listener of [...this.listeners]) {
      try {
        listener(next, previous, action);
      } catch (error) {
        console.error('[dock] listener failed:', error);
      }
    }
    return next;
  };

  subscribe = (listener: DockListener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };
}
