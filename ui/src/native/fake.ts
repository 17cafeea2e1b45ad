// In-memory stand-in for the native core, used when the page runs without the shell
// (plain browser, unit tests, browser end-to-end tests). It is strict: a command it has no
// answer for fails as an unknown command fails on the native side, so a misspelled or missing
// command shows in the test that sends it instead of passing as null.
import type { PageCommand } from './commands';
import { dispatchEvent } from './transport';

export interface FakeCall {
  cmd: PageCommand;
  args: Record<string, unknown>;
}

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export type FakeHandlers = Partial<Record<PageCommand, FakeHandler>>;

export interface FakeOptions {
  /** Answers by command name; a handler may return a value, a promise, or throw to fail. */
  handlers?: FakeHandlers;
  /** False: a command without a handler answers null (for the rare test that sends without caring). */
  strict?: boolean;
}

interface FakeState {
  calls: FakeCall[];
  handlers: Map<PageCommand, FakeHandler>;
  strict: boolean;
}

const state: FakeState = { calls: [], handlers: new Map(), strict: true };

/** Replaces the fake's handlers and forgets the recorded calls. */
export function installFake(options: FakeOptions = {}): void {
  state.calls = [];
  state.handlers = new Map(Object.entries(options.handlers ?? {}) as Array<[PageCommand, FakeHandler]>);
  state.strict = options.strict ?? true;
}

export function resetFake(): void {
  installFake();
}

export function setFakeHandler(cmd: PageCommand, handler: FakeHandler): void {
  state.handlers.set(cmd, handler);
}

/** Every call the page made, in order. */
export function fakeCalls(): readonly FakeCall[] {
  return state.calls;
}

export function fakeCallsOf(cmd: PageCommand): FakeCall[] {
  return state.calls.filter((call) => call.cmd === cmd);
}

/** Emits an event to the page as the native core would. */
export function emitFakeEvent(event: string, payload: unknown): void {
  dispatchEvent(event, payload);
}

export async function fakeInvoke<T>(cmd: PageCommand, args: Record<string, unknown>): Promise<T> {
  state.calls.push({ cmd, args });
  const handler = state.handlers.get(cmd);
  if (!handler) {
    if (state.strict) throw new Error(`not implemented: ${cmd}`);
    return null as T;
  }
  return (await handler(args)) as T;
}
