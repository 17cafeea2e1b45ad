// The native shortcut registry and autostart registration behind the in-memory fake: one
// combination per action, the same combination never on two actions, and combinations that
// another program holds refused as the system refuses them.
import type { FakeHandlers } from './fake';

const ACTIONS = new Set(['toggle-dock', 'open-launcher', 'lock-view']);

export class FakeShortcuts {
  /** The registered combination of each action. */
  readonly registered = new Map<string, string>();
  /** Combinations another program holds. */
  readonly taken = new Set<string>();
  autostart = false;
  /** set_autostart fails with this text (the registration cannot be written). */
  autostartError: string | null = null;

  set(action: string, shortcut: unknown): null {
    if (!ACTIONS.has(action)) throw new Error(`unknown shortcut action: ${action}`);
    const text = typeof shortcut === 'string' ? shortcut.trim() : '';
    if (text !== '') {
      if (this.registered.get(action) === text) return null;
      for (const [other, combination] of this.registered) {
        if (other !== action && combination === text) throw new Error('shortcut already used by another action');
      }
    }
    this.registered.delete(action);
    if (text === '') return null;
    if (this.taken.has(text)) throw new Error('HotKey already registered');
    this.registered.set(action, text);
    return null;
  }

  handlers(): FakeHandlers {
    return {
      set_shortcut: (args) => this.set(String(args.action), args.shortcut),
      get_autostart: () => this.autostart,
      set_autostart: (args) => {
        if (this.autostartError !== null) throw new Error(this.autostartError);
        this.autostart = args.enabled === true;
        return this.autostart;
      },
    };
  }
}
