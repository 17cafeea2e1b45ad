import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emitFakeEvent, fakeCalls, installFake } from './fake';
import { dockWindow, getVersion, invoke, listen } from './index';
import { BUSY_ERROR, resetTransport } from './transport';

interface TestGlobal {
  webkit?: unknown;
  __nimbradock?: { resolve(id: number, ok: boolean, payload: unknown): void; emit(e: string, p: unknown): void };
}
const g = globalThis as unknown as TestGlobal;

describe('fake transport (no native handler)', () => {
  beforeEach(() =>
    installFake({ handlers: { get_windows: () => [{ hwnd: 7 }], set_dock_position: () => null, 'shell:window_set_always_on_top': () => null } }),
  );

  it('records every call in order and answers from installed handlers', async () => {
    await expect(invoke('get_windows')).resolves.toEqual([{ hwnd: 7 }]);
    await expect(invoke('set_dock_position', { position: 'top' })).resolves.toBeNull();
    await dockWindow.setAlwaysOnTop(true);
    expect(fakeCalls()).toEqual([
      { cmd: 'get_windows', args: {} },
      { cmd: 'set_dock_position', args: { position: 'top' } },
      { cmd: 'shell:window_set_always_on_top', args: { alwaysOnTop: true } },
    ]);
  });

  it('fails unhandled commands in strict mode, like the native table', async () => {
    installFake({ strict: true });
    // @ts-expect-error a command that is not in the command table does not compile
    await expect(invoke('nope')).rejects.toThrow('not implemented: nope');
  });

  it('is strict unless told otherwise: a command without an answer fails, not null', async () => {
    installFake();
    await expect(invoke('get_windows')).rejects.toThrow('not implemented: get_windows');
    // @ts-expect-error a misspelled command does not compile
    await expect(invoke('get_window')).rejects.toThrow('not implemented: get_window');
    installFake({ strict: false });
    await expect(invoke('get_windows')).resolves.toBeNull();
  });

  it('delivers emitted events until unlistened', async () => {
    const seen: unknown[] = [];
    const unlisten = await listen('os-windows-changed', (p) => seen.push(p));
    emitFakeEvent('os-windows-changed', { live_hwnds: [1] });
    unlisten();
    emitFakeEvent('os-windows-changed', { live_hwnds: [2] });
    expect(seen).toEqual([{ live_hwnds: [1] }]);
  });
});

describe('real transport (WebKit script message handler)', () => {
  let posted: string[];
  beforeEach(() => {
    posted = [];
    g.webkit = { messageHandlers: { nimbradock: { postMessage: (m: string) => posted.push(m) } } };
  });
  afterEach(() => {
    delete g.webkit;
    resetTransport();
  });

  it('encodes {id, cmd, args} with increasing ids and resolves on __nimbradock.resolve', async () => {
    const first = invoke<string>('get_windows', { includeThumbnails: false });
    const second = getVersion();
    const [a, b] = posted.map((m) => JSON.parse(m) as { id: number; cmd: string; args: unknown });
    expect(a).toMatchObject({ cmd: 'get_windows', args: { includeThumbnails: false } });
    expect(b).toMatchObject({ cmd: 'shell:app_version', args: {} });
    expect(b!.id).toBeGreaterThan(a!.id);
    g.__nimbradock!.resolve(b!.id, true, '0.1.4');
    g.__nimbradock!.resolve(a!.id, false, 'not implemented: get_windows');
    await expect(second).resolves.toBe('0.1.4');
    await expect(first).rejects.toThrow('not implemented: get_windows');
  });

  it('routes __nimbradock.emit to listeners', async () => {
    const seen: unknown[] = [];
    await listen('shortcut-lock-view', (p) => seen.push(p));
    g.__nimbradock!.emit('shortcut-lock-view', null);
    expect(seen).toEqual([null]);
  });
});

describe('real transport when the shell is busy', () => {
  let posted: { id: number; cmd: string }[];
  const resolve = (id: number, ok: boolean, payload: unknown) => g.__nimbradock!.resolve(id, ok, payload);
  const sentIds = () => posted.map((m) => m.id);
  beforeEach(() => {
    vi.useFakeTimers();
    posted = [];
    g.webkit = {
      messageHandlers: { nimbradock: { postMessage: (m: string) => posted.push(JSON.parse(m) as { id: number; cmd: string }) } },
    };
  });
  afterEach(() => {
    delete g.webkit;
    resetTransport();
    vi.useRealTimers();
  });

  it('sends a command answered busy again, once, and settles with the real answer; other errors pass through', async () => {
    const busy = invoke<string>('get_windows');
    const [busyId] = sentIds();
    resolve(busyId!, false, BUSY_ERROR);
    expect(posted).toHaveLength(1);
    // Nothing else of this page's is in flight: it goes again after a short pause.
    await vi.advanceTimersByTimeAsync(1000);
    expect(sentIds()).toEqual([busyId, busyId]);
    expect(posted[1]).toEqual(posted[0]);
    resolve(busyId!, true, 'the windows');
    await expect(busy).resolves.toBe('the windows');

    const failing = invoke('set_dock_position', { position: 'top' });
    const failingId = sentIds().at(-1)!;
    resolve(failingId, false, 'unknown position');
    await expect(failing).rejects.toThrow('unknown position');
    await vi.advanceTimersByTimeAsync(1000);
    expect(sentIds()).toEqual([busyId, busyId, failingId]);
  });

  it('sends a busy command again as soon as an answer frees a place', async () => {
    const busy = invoke<string>('get_windows');
    const other = invoke('get_autostart');
    const [busyId, otherId] = sentIds();
    resolve(busyId!, false, BUSY_ERROR);
    resolve(otherId!, true, false);
    await expect(other).resolves.toBe(false);
    expect(sentIds()).toEqual([busyId, otherId, busyId]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(posted).toHaveLength(3); // the pause does not send it a second time
    resolve(busyId!, true, 'the windows');
    await expect(busy).resolves.toBe('the windows');
  });

  it('holds busy commands, and those made after them, until half of the commands in flight are answered', async () => {
    const first = Array.from({ length: 64 }, () => invoke('get_windows'));
    const ids = sentIds();
    const refused = ids.slice(40);
    for (const id of refused) resolve(id, false, BUSY_ERROR);
    const later = invoke<string>('get_autostart');
    await vi.advanceTimersByTimeAsync(1000);
    expect(posted).toHaveLength(64); // 40 in flight: the shell is still full

    for (const id of ids.slice(0, 8)) resolve(id, true, null);
    expect(posted).toHaveLength(64); // 32 in flight
    resolve(ids[8]!, true, null);
    // 31 in flight: one goes again, the oldest; the next answer lets the next go.
    expect(sentIds().slice(64)).toEqual([refused[0]]);
    resolve(ids[9]!, true, null);
    expect(sentIds().slice(64)).toEqual(refused.slice(0, 2));

    for (const id of ids.slice(10, 40)) resolve(id, true, null);
    for (const id of refused) resolve(id, true, id);
    await vi.advanceTimersByTimeAsync(1000);
    const laterId = sentIds().at(-1)!;
    resolve(laterId, true, 'on');
    await expect(later).resolves.toBe('on');
    await expect(Promise.all(first)).resolves.toHaveLength(64);
    // Every command went once, and the busy ones exactly twice, in the order they were made.
    expect(sentIds()).toEqual([...ids, ...refused, laterId]);
    expect(laterId).toBeGreaterThan(ids.at(-1)!);
  });
});
