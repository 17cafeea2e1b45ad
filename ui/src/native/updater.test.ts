import { beforeEach, describe, expect, it } from 'vitest';
import { emitFakeEvent, installFake } from './fake';
import { FakeUpdater } from './fakeUpdater';
import { UPDATER_PROGRESS_EVENT, downloadEventFrom, updater, type DownloadEvent } from './updater';

describe('the updater facility', () => {
  beforeEach(() => installFake());

  it.each<[unknown, DownloadEvent | null]>([
    [{ event: 'Started', contentLength: 1200 }, { event: 'Started', contentLength: 1200 }],
    [{ event: 'Started', contentLength: null }, { event: 'Started' }],
    [{ event: 'Started', contentLength: -5 }, { event: 'Started' }],
    [{ event: 'Progress', chunkLength: 512 }, { event: 'Progress', chunkLength: 512 }],
    [{ event: 'Progress' }, null],
    [{ event: 'Finished' }, { event: 'Finished' }],
    [{ event: 'Paused' }, null],
    ['Finished', null],
  ])('progress payload %j', (payload, event) => {
    expect(downloadEventFrom(payload)).toEqual(event);
  });

  it('check answers the release or null, and rejects when the check fails', async () => {
    const fake = new FakeUpdater({ version: '0.2.0', chunks: [], sizeKnown: true }).install();
    await expect(updater.check(20_000)).resolves.toEqual({ version: '0.2.0' });
    fake.release = null;
    await expect(updater.check(20_000)).resolves.toBeNull();
    fake.checkError = 'updater: request timed out';
    await expect(updater.check(20_000)).rejects.toThrow('updater: request timed out');
  });

  it('hands the progress events to the caller only while its installation runs', async () => {
    new FakeUpdater({ version: '0.2.0', chunks: [3, 4], sizeKnown: true }).install();
    const seen: DownloadEvent[] = [];
    await updater.downloadAndInstall((e) => seen.push(e));
    emitFakeEvent(UPDATER_PROGRESS_EVENT, { event: 'Finished' });
    expect(seen).toEqual([{ event: 'Started', contentLength: 7 }, { event: 'Progress', chunkLength: 3 }, { event: 'Progress', chunkLength: 4 }, { event: 'Finished' }]);
  });
});
