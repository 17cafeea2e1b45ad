// The webview's local key-value storage, behind a small interface so tests can pass a map.
// Reads that fail or find invalid JSON read as absent; writes that fail are ignored.

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => {
      data.set(key, value);
    },
  };
}

const fallbackStorage = memoryStorage();

/** The page's localStorage, or an in-memory stand-in where there is none (tests, node). */
export function pageStorage(): KeyValueStorage {
  try {
    if (typeof localStorage !== 'undefined' && localStorage !== null) return localStorage;
  } catch {
    // Access to localStorage can throw (denied by the browser); use memory instead.
  }
  return fallbackStorage;
}

/** The parsed JSON under a key, or undefined when missing, unreadable or unparsable. */
export function readJson(storage: KeyValueStorage, key: string): unknown {
  let text: string | null;
  try {
    text = storage.getItem(key);
  } catch {
    return undefined;
  }
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function writeJson(storage: KeyValueStorage, key: string, value: unknown): void {
  try {
    storage.setItem(key, JSON.stringify(value));
  } catch {
    // A failed write is ignored; the view keeps its in-memory state.
  }
}
