import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { invoke, listen } from './index';
import { hasNativeTransport, resetTransport, type ChannelSocket } from './transport';

// A browser tab opened from the address `nimbradock serve` prints, with a WebSocket that the test plays.
interface TestGlobal {
  location?: { protocol: string; host: string; search: string };
  WebSocket?: unknown;
}
const g = globalThis as unknown as TestGlobal;

class FakeSocket implements ChannelSocket {
  static made: FakeSocket[] = [];
  readyState = 0;
  sent: string[] = [];
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: ((event: unknown) => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }
  send(data: string): void {
    this.sent.push(data);
  }
  close(): void {
    this.readyState = 3;
    this.onclose?.({});
  }
  open(): void {
    this.readyState = 1;
    this.onopen?.({});
  }
  receive(message: unknown): void {
    this.onmessage?.({ data: JSON.stringify(message) });
  }
  ids(): number[] {
    return this.sent.map((text) => (JSON.parse(text) as { id: number }).id);
  }
}

describe('serve transport (WebSocket to the page\'s own server)', () => {
  beforeEach(() => {
    FakeSocket.made = [];
    g.location = { protocol: 'http:', host: '127.0.0.1:5180', search: '?key=0f1e&lang=de' };
    g.WebSocket = FakeSocket;
  });
  afterEach(() => {
    delete g.location;
    delete g.WebSocket;
    resetTransport();
  });

  it('is the transport only when the address carries a key', () => {
    expect(hasNativeTransport()).toBe(true);
    g.location = { protocol: 'http:', host: '127.0.0.1:5180', search: '' };
    expect(hasNativeTransport()).toBe(false);
    g.location = { protocol: 'file:', host: '', search: '?key=0f1e' };
    expect(hasNativeTransport()).toBe(false);
  });

  it('connects to /channel with the key, holds calls until open, and resolves replies by id', async () => {
    const windows = invoke<unknown[]>('get_windows', { includeThumbnails: false });
    const version = invoke<string>('shell:app_version');
    const socket = FakeSocket.made[0]!;
    expect(FakeSocket.made).toHaveLength(1);
    expect(socket.url).toBe('ws://127.0.0.1:5180/channel?key=0f1e');
    expect(socket.sent).toEqual([]);
    socket.open();
    expect(socket.sent.map((text) => JSON.parse(text) as unknown)).toEqual([
      { id: socket.ids()[0], cmd: 'get_windows', args: { includeThumbnails: false } },
      { id: socket.ids()[1], cmd: 'shell:app_version', args: {} },
    ]);
    const [windowsId, versionId] = socket.ids();
    socket.receive({ resolve: [versionId, true, '0.1.4'] });
    socket.receive({ resolve: [windowsId, false, 'command get_windows failed'] });
    await expect(version).resolves.toBe('0.1.4');
    await expect(windows).rejects.toThrow('command get_windows failed');
  });

  it('hands events to listeners and opens the channel for them', async () => {
    const seen: unknown[] = [];
    await listen('os-windows-changed', (payload) => seen.push(payload));
    const socket = FakeSocket.made[0]!;
    socket.open();
    socket.receive({ emit: ['os-windows-changed', { live_hwnds: [1] }] });
    socket.receive({ emit: ['shortcut-lock-view', null] });
    expect(seen).toEqual([{ live_hwnds: [1] }]);
  });

  it('fails what is pending when the channel closes, and every later call', async () => {
    const pending = invoke('get_windows');
    const socket = FakeSocket.made[0]!;
    socket.open();
    socket.close();
    await expect(pending).rejects.toThrow('the native channel closed');
    await expect(invoke('get_windows')).rejects.toThrow('the native channel closed');
    expect(FakeSocket.made).toHaveLength(1);
  });
});
