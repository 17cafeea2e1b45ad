// The real page <-> native channel, over one of two carriers:
// - in the dock window, the webview's script message handler:
//     page -> native: window.webkit.messageHandlers.nimbradock.postMessage(JSON.stringify({id, cmd, args}))
//     native -> page: window.__nimbradock.resolve(id, ok, payload) and window.__nimbradock.emit(event, payload)
// - in a browser tab served by `nimbradock serve` (the page's address carries ?key=...), a WebSocket
//   to /channel?key=... on the page's own server:
//     page -> native: the same {id, cmd, args} texts
//     native -> page: {"resolve": [id, ok, payload]} and {"emit": [event, payload]}
import type { PageCommand } from './commands';

export type EventHandler = (payload: unknown) => void;

interface MessageHandler {
  postMessage(message: string): void;
}

export interface PageHooks {
  resolve(id: number, ok: boolean, payload: unknown): void;
  emit(event: string, payload: unknown): void;
}

interface PageLocation {
  protocol: string;
  host: string;
  search: string;
}

/** The part of the browser's WebSocket the channel uses. */
export interface ChannelSocket {
  readonly readyState: number;
  send(data: string): void;
  close(): void;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
}

interface BridgeGlobal {
  webkit?: { messageHandlers?: { nimbradock?: MessageHandler } };
  __nimbradock?: PageHooks;
  location?: PageLocation;
  WebSocket?: new (url: string) => ChannelSocket;
}

interface Pending {
  text: string;
  resolve(value: unknown): void;
  reject(reason: Error): void;
}

/** A webview shell's answer to a command it did not run because too many were in flight (shell/bridge_message.h). */
export const BUSY_ERROR = 'busy: too many commands in flight';
/** The shells' cap on commands in flight; a command answered busy goes again once fewer than half are. */
const MAX_IN_FLIGHT = 64;
const RESEND_BELOW = MAX_IN_FLIGHT / 2;
/** When the busy shell is not waiting on this page's own commands (a previous load's), try again after this. */
const RESEND_DELAY_MS = 50;

const bridgeGlobal = globalThis as unknown as BridgeGlobal;
const pending = new Map<number, Pending>();
/** Commands answered busy, and commands sent while some were: each waits, in order, to be sent again. */
const waiting = new Set<number>();
let resendTimer: ReturnType<typeof setTimeout> | null = null;
const listeners = new Map<string, Set<EventHandler>>();
let nextId = 1;

const SOCKET_OPEN = 1;
let socket: ChannelSocket | null = null;
let socketClosed = false;
const unsent: string[] = [];

function nativeHandler(): MessageHandler | undefined {
  return bridgeGlobal.webkit?.messageHandlers?.nimbradock;
}

/** The channel key of a page that `nimbradock serve` handed to a browser, from the page's address. */
function serveKey(): string | null {
  const where = bridgeGlobal.location;
  if (!where || (where.protocol !== 'http:' && where.protocol !== 'https:')) return null;
  const key = new URLSearchParams(where.search).get('key');
  return key ? key : null;
}

export function hasNativeTransport(): boolean {
  return nativeHandler() !== undefined || (serveKey() !== null && bridgeGlobal.WebSocket !== undefined);
}

/** Hands an event to every listener of the page; used by the native side and by the fake. */
export function dispatchEvent(event: string, payload: unknown): void {
  const handlers = listeners.get(event);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`[native] listener of ${event} failed:`, error);
    }
  }
}

export function addListener(event: string, handler: EventHandler): () => void {
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    listeners.set(event, handlers);
  }
  handlers.add(handler);
  return () => {
    listeners.get(event)?.delete(handler);
  };
}

function errorFrom(payload: unknown): Error {
  if (typeof payload === 'string') return new Error(payload);
  return new Error(JSON.stringify(payload));
}

/** Commands sent and not yet answered. */
function inFlight(): number {
  return pending.size - waiting.size;
}

function deliver(text: string): void {
  const handler = nativeHandler();
  if (handler) handler.postMessage(text);
  else sendOverSocket(text);
}

/** Sends waiting commands, oldest first, while fewer than half the shell's cap are in flight. */
function sendWaiting(): void {
  for (const id of waiting) {
    if (inFlight() >= RESEND_BELOW) return;
    waiting.delete(id);
    const entry = pending.get(id);
    if (!entry) continue;
    try {
      deliver(entry.text);
    } catch (error) {
      pending.delete(id);
      entry.reject(error instanceof Error ? error : new Error(String(error)));
    }
  }
}

function wait(id: number): void {
  waiting.add(id);
  // Answers to this page's commands in flight send it; with too few of those, a short pause does.
  if (inFlight() < RESEND_BELOW && resendTimer === null) {
    resendTimer = setTimeout(() => {
      resendTimer = null;
      sendWaiting();
    }, RESEND_DELAY_MS);
  }
}

const hooks: PageHooks = {
  resolve(id, ok, payload) {
    const entry = pending.get(id);
    if (!entry || waiting.has(id)) return;
    if (!ok && payload === BUSY_ERROR) {
      wait(id);
      return;
    }
    pending.delete(id);
    if (ok) entry.resolve(payload);
    else entry.reject(errorFrom(payload));
    sendWaiting();
  },
  emit(event, payload) {
    dispatchEvent(event, payload);
  },
};

/** Installs window.__nimbradock so the native side can answer and emit. Idempotent. */
export function installPageHooks(): void {
  if (bridgeGlobal.__nimbradock !== hooks) bridgeGlobal.__nimbradock = hooks;
}

/** One message of the serve channel: a reply or an event, as the webview's script calls would carry them. */
function receiveSocketMessage(data: unknown): void {
  let message: unknown;
  try {
    message = typeof data === 'string' ? JSON.parse(data) : null;
  } catch {
    message = null;
  }
  const call = message as { resolve?: unknown; emit?: unknown } | null;
  if (call && Array.isArray(call.resolve) && typeof call.resolve[0] === 'number') {
    hooks.resolve(call.resolve[0], call.resolve[1] === true, call.resolve[2]);
  } else if (call && Array.isArray(call.emit) && typeof call.emit[0] === 'string') {
    hooks.emit(call.emit[0], call.emit[1]);
  } else {
    console.error('[native] unreadable message from the channel');
  }
}

function failPending(reason: string): void {
  waiting.clear();
  for (const [id, entry] of [...pending]) {
    pending.delete(id);
    entry.reject(new Error(reason));
  }
}

/** The serve channel, opened on first use; calls made before it opens wait for it. */
function channelSocket(): ChannelSocket | null {
  const key = serveKey();
  const Socket = bridgeGlobal.WebSocket;
  if (socket || socketClosed || key === null || !Socket || !bridgeGlobal.location) return socket;
  const scheme = bridgeGlobal.location.protocol === 'https:' ? 'wss' : 'ws';
  const opened = new Socket(`${scheme}://${bridgeGlobal.location.host}/channel?key=${encodeURIComponent(key)}`);
  opened.onopen = () => {
    for (const text of unsent.splice(0)) opened.send(text);
  };
  opened.onmessage = (event) => receiveSocketMessage(event.data);
  opened.onclose = () => {
    // A new serve run has a new key: the page has to be opened again from its new address.
    socketClosed = true;
    unsent.length = 0;
    failPending('the native channel closed');
    console.error('[native] the channel to nimbradock serve closed; open the address it prints again');
  };
  socket = opened;
  return socket;
}

function sendOverSocket(text: string): void {
  const open = channelSocket();
  if (socketClosed) throw new Error('the native channel closed');
  if (!open) throw new Error('no native transport');
  if (open.readyState === SOCKET_OPEN) open.send(text);
  else unsent.push(text);
}

export function postToNative<T>(cmd: PageCommand, args: Record<string, unknown>): Promise<T> {
  const handler = nativeHandler();
  if (!handler && !hasNativeTransport()) return Promise.reject(new Error('no native transport'));
  installPageHooks();
  const id = nextId++;
  return new Promise<T>((resolve, reject) => {
    try {
      const text = JSON.stringify({ id, cmd, args });
      pending.set(id, { text, resolve: resolve as (value: unknown) => void, reject });
      // Behind commands that wait for a busy shell, so that commands reach it in the order made.
      if (waiting.size > 0) wait(id);
      else deliver(text);
    } catch (error) {
      pending.delete(id);
      reject(error instanceof Error ? error : new Error(String(error)));
    }
  });
}

/** Opens the serve channel early, so events reach a page that has not sent a command yet. */
export function connectNativeTransport(): void {
  if (!nativeHandler()) channelSocket();
}

/** Test helper: forgets pending calls, listeners and the serve channel. */
export function resetTransport(): void {
  pending.clear();
  waiting.clear();
  if (resendTimer !== null) clearTimeout(resendTimer);
  resendTimer = null;
  listeners.clear();
  socket = null;
  socketClosed = false;
  unsent.length = 0;
}

installPageHooks();
