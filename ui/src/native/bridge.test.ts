import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { emitFakeEvent, fakeCalls, installFake } from './fake';
import { dockWindow, getVersion, invoke, listen } from './index';
import { resetTransport } from './transport';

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
