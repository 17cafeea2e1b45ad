// In-memory stand-in for the native core, used when the page runs without the shell
// (plain browser, unit tests, browser end-to-end tests).
import { dispatchEvent } from './transport';

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeOptions {
  /** Answers by command name; a handler may return a value, a promise, or throw to fail. */
  handlers?: Record<string, FakeHandler>;
  /** When true, a command without a handler fails with "not implemented: CMD"; otherwise it answers null. */
  strict?: boolean;
}

interface FakeState {
  calls: FakeCall[];
  handlers: Map<string, FakeHandler>;
  strict: boolean;
}

const state: FakeState = { calls: [], handlers: new Map(), strict: false };

/** Replaces the fake's handlers and forgets the recorded calls. */
export function installFake(options: FakeOptions = {}): void {
  state.calls = [];
  state.handlers = new Map(Object.entries(options.handlers ?? {}));
  state.strict = options.strict ?? false;
}

export function resetFake(): void {
  installFake();
}

export function setFakeHandler(cmd: string, handler: FakeHandler): void {
  state.handlers.set(cmd, handler);
}

/** Every call the page made, in order. */
export function fakeCalls(): readonly FakeCall[] {
  return state.calls;
}

export function fakeCallsOf(cmd: string): FakeCall[] {
  return state.calls.filter((call) => call.cmd === cmd);
}

/** Emits an event to the page as the native core would. */
export function emitFakeEvent(event: string, payload: unknown): void {
  dispatchEvent(event, payload);
}

export async function fakeInvoke<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  state.calls.push({ cmd, args });
  const handler = state.handlers.get(cmd);
  if (!handler) {
    if (state.strict) throw new Error(`not implemented: ${cmd}`);
    return null as T;
  }
  return (await handler(args)) as T;
}
