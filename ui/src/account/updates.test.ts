import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { t } from '../i18n';
import { fakeCallsOf } from '../native/fake';
import { panelHarness, recordNotices, settle } from '../settings/testing';
import { DownloadProgress, UPDATE_TIMINGS } from './updates';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());


function started(release: { version: string; chunks?: number[]; sizeKnown?: boolean } | null = null) {
  const h = panelHarness();
  h.releases.release = release && { chunks: [], sizeKnown: true, ...release };
  const shown = recordNotices(h);
  const stop = h.updates.startTimers();
  return { h, shown, stop };
}

describe('the update check', () => {
  it('runs 15 s after start with a 20 s time-out, then every 6 hours; a version is announced once', async () => {
    const { h, shown } = started({ version: '0.2.0' });
    await vi.advanceTimersByTimeAsync(UPDATE_TIMINGS.firstCheckMs - 1);
    expect(h.releases.checks).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.releases.checks).toEqual([20_000]);
    expect(h.updates.get()).toMatchObject({ available: { version: '0.2.0' }, checked: true, checking: false });
    await vi.advanceTimersByTimeAsync(UPDATE_TIMINGS.checkIntervalMs);
    expect(h.releases.checks).toHaveLength(2);
    expect(shown).toEqual([t('update.available', { version: '0.2.0' })]);

    h.releases.release = { version: '0.3.0', chunks: [], sizeKnown: true };
    await vi.advanceTimersByTimeAsync(UPDATE_TIMINGS.checkIntervalMs);
    expect(shown).toEqual([t('update.available', { version: '0.2.0' }), t('update.available', { version: '0.3.0' })]);
  });

  it('a failed automatic check is silent and counts as no update', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { h, shown } = started({ version: '0.2.0' });
    await h.updates.check(false);
    h.releases.checkError = 'timed out';
    await h.updates.check(false);
    expect(h.updates.get()).toMatchObject({ available: null, checked: true });
    expect(shown).toEqual([t('update.available', { version: '0.2.0' })]);
    expect(errors.mock.calls.map((c) => c[0])).toEqual(['[updater] check failed']);
    errors.mockRestore();
  });

  it('a manual check that finds nothing reports up to date, as a success', async () => {
    const { h, shown } = started(null);
    const check = h.updates.check(true);
    expect(h.updates.get().checking).toBe(true);
    await check;
    expect(shown).toEqual([t('update.upToDate')]);
    expect(h.bar.get().notice?.kind).toBe('success');
    expect(h.updates.get().checkError).toBeNull();
  });

  it('a manual check that fails says so with its reason, as an error, never "up to date"', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { h, shown } = started(null);
    h.releases.checkError = `network unreachable ${'x'.repeat(200)}`;
    await h.updates.check(true);
    const reason = h.releases.checkError.slice(0, 120);
    expect(shown).toEqual([t('update.checkFailed', { error: reason })]);
    expect(h.bar.get().notice?.kind).toBe('error');
    expect(h.updates.get()).toMatchObject({ available: null, checked: true, checkError: reason });
    // The next check that answers forgets the failure.
    h.releases.checkError = null;
    await h.updates.check(true);
    expect(h.updates.get().checkError).toBeNull();
    expect(shown.at(-1)).toBe(t('update.upToDate'));
    errors.mockRestore();
  });

  it('stops with the page', async () => {
    const { h, stop } = started({ version: '0.2.0' });
    stop();
    await vi.advanceTimersByTimeAsync(UPDATE_TIMINGS.checkIntervalMs * 2);
    expect(h.releases.checks).toEqual([]);
  });
});

describe('installation', () => {
  const MB = 1024 * 1024;

  it('a download without a known size announces 0 once, then installing at the finish, and restarts', async () => {
    const { h, shown } = started({ version: '0.2.0', chunks: [MB, MB, MB], sizeKnown: false });
    await h.updates.check(true);
    shown.length = 0;
    const progress: Array<number | null> = [];
    h.updates.subscribe(() => progress.push(h.updates.get().progress));
    await h.updates.install();
    expect(shown).toEqual([t('update.downloading', { percent: 0 }), t('update.installing')]);
    expect([...new Set(progress)]).toEqual([-1, 100]);
    expect(fakeCallsOf('shell:relaunch')).toHaveLength(1);
  });

  it('a download of known size announces about every 10 %, then installing', async () => {
    const { h, shown } = started({ version: '0.2.0', chunks: Array.from({ length: 40 }, () => 25_000), sizeKnown: true });
    await h.updates.check(true);
    shown.length = 0;
    await h.updates.install();
    const percents = [0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90].map((percent) => t('update.downloading', { percent }));
    expect(shown).toEqual([...percents, t('update.installing')]);
  });

  it('uneven chunks announce when at least 10 above the last: 0, 13, 38, 49, 60, installing', async () => {
    const { h, shown } = started({ version: '0.2.0', chunks: [5, 8, 25, 11, 11, 2, 38], sizeKnown: true });
    await h.updates.check(true);
    shown.length = 0;
    await h.updates.install();
    expect(shown).toEqual([...[0, 0, 13, 38, 49, 60].map((percent) => t('update.downloading', { percent })), t('update.installing')]);
  });

  it('a failure logs, clears the progress and shows the first 120 characters of the error', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { h, shown } = started({ version: '0.2.0', chunks: [10], sizeKnown: true });
    await h.updates.check(true);
    h.releases.installError = `signature verification failed: ${'x'.repeat(200)}`;
    await h.updates.install();
    expect(h.updates.get().progress).toBeNull();
    expect(shown.at(-1)).toBe(t('update.failed', { error: h.releases.installError.slice(0, 120) }));
    expect(errors.mock.calls.map((c) => c[0])).toEqual(['[updater] install failed']);
    expect(fakeCallsOf('shell:relaunch')).toEqual([]);
    errors.mockRestore();
  });

  it('is ignored while one runs, and the control stays while an automatic check runs meanwhile', async () => {
    const { h } = started({ version: '0.2.0', chunks: [10, 10, 10], sizeKnown: true });
    await h.updates.check(true);
    h.releases.stallAfterChunks = 1;
    void h.updates.install();
    void h.updates.install();
    await settle();
    expect(h.releases.installs).toBe(1);
    expect(h.updates.get().progress).toBe(33);
    h.releases.release = null;
    await h.updates.check(false);
    expect(h.updates.get().available).toEqual({ version: '0.2.0' });
  });

  it.each<[string, Array<Parameters<DownloadProgress['report']>[0]>, Array<number | null>]>([
    ['known size', [{ event: 'Started', contentLength: 200 }, { event: 'Progress', chunkLength: 50 }, { event: 'Progress', chunkLength: 300 }, { event: 'Finished' }], [0, 25, 100, 100]],
    ['no size', [{ event: 'Started' }, { event: 'Progress', chunkLength: 50 }, { event: 'Finished' }], [null, null, 100]],
    ['a size of 0 reads as unknown', [{ event: 'Started', contentLength: 0 }, { event: 'Progress', chunkLength: 50 }], [null, null]],
  ])('progress of a download: %s', (_name, events, reports) => {
    const progress = new DownloadProgress();
    expect(events.map((e) => progress.report(e))).toEqual(reports);
  });
});
