// The real page <-> native channel (WebKitGTK script message handler on Linux).
//   page -> native: window.webkit.messageHandlers.nimbradock.postMessage(JSON.stringify({id, cmd, args}))
//   native -> page: window.__nimbradock.resolve(id, ok, payload) and window.__nimbradock.emit(event, payload)

export type EventHandler = (payload: unknown) => void;

interface MessageHandler {
  postMessage(message: string): void;
}

export interface PageHooks {
  resolve(id: number, ok: boolean, payload: unknown): void;
  emit(event: string, payload: unknown): void;
}

interface BridgeGlobal {
  webkit?: { messageHandlers?: { nimbradock?: MessageHandler } };
  __nimbradock?: PageHooks;
}

interface Pending {
  resolve(value: unknown): void;
  reject(reason: Error): void;
}

const bridgeGlobal = globalThis as unknown as BridgeGlobal;
const pending = new Map<number, Pending>();
const listeners = new Map<string, Set<EventHandler>>();
let nextId = 1;

function nativeHandler(): MessageHandler | undefined {
  return bridgeGlobal.webkit?.messageHandlers?.nimbradock;
}

export function hasNativeTransport(): boolean {
  return nativeHandler() !== undefined;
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

const hooks: PageHooks = {
  resolve(id, ok, payload) {
    const entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    if (ok) entry.resolve(payload);
    else entry.reject(errorFrom(payload));
  },
  emit(event, payload) {
    dispatchEvent(event, payload);
  },
};

/** Installs window.__nimbradock so the native side can answer and emit. Idempotent. */
export function installPageHooks(): void {
  if (bridgeGlobal.__nimbradock !== hooks) bridgeGlobal.__nimbradock = hooks;
}

export function postToNative<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  const handler = nativeHandler();
  if (!handler) return Promise.reject(new Error('no native transport'));
  installPageHooks();
  const id = nextId++;
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    try {
      handler.postMessage(JSON.stringify({ id, cmd, args }));
    } catch (error) {
      pending.delete(id);
      reject(error instanceof Error ? error : new Error(String(error)));
    }
  });
}

/** Test helper: forgets pending calls and listeners. */
export function resetTransport(): void {
  pending.clear();
  listeners.clear();
}

installPageHooks();
