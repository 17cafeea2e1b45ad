import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DockBar } from '../bar/DockBar';
import { DockProvider } from '../dock/DockProvider';
import { barHarness, pointer, type BarHarness } from '../dock/testing';
import { t } from '../i18n';
import { Launcher } from '../launcher/Launcher';
import { RECENT_APPS_STORAGE_KEY } from '../state/stores';
import { SplitOverlay } from './SplitOverlay';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const html = (h: BarHarness, element: ReactElement) => renderToStaticMarkup(<DockProvider services={h}>{element}</DockProvider>);
const classes = (markup: string) => [...markup.matchAll(/class="([^"]+)"/g)].map((m) => m[1]);

async function started(saved: object | null = null) {
  const h = barHarness([{ hwnd: 1, title: 'Mail' }, { hwnd: 2, title: 'Notes' }, { hwnd: 3, title: 'Code' }]);
  await h.sync.firstFetch(saved as never);
  await vi.advanceTimersByTimeAsync(0);
  return h;
}

describe('the drop overlay', () => {
  it('draws nothing without a split drag', async () => {
    expect(html(await started(), <SplitOverlay />)).toBe('');
  });

  it('with one window shown and the right half hovered: the guide, two halves, a vertical divider with its hints, the ghost', async () => {
    const h = await started();
    h.bar.press(h.bar.strip()[1]!, pointer(100, 60));
    h.bar.move(pointer(102, 95));
    h.runFrames();
    h.bar.move(pointer(1000, 400));
    h.runFrames();
    const markup = html(h, <SplitOverlay />);
    const names = classes(markup);
    expect(names).toContain('split-drag-overlay active');
    expect(names).toContain('split-overlay-backdrop');
    expect(names.filter((c) => c?.startsWith('split-drop-zone'))).toEqual(['split-drop-zone target-inactive', 'split-drop-zone target-active']);
    expect(names.filter((c) => c?.startsWith('split-zone-badge'))).toEqual(['split-zone-badge existing', 'split-zone-badge drop-here']);
    expect(names).toContain('split-divider vertical');
    expect(markup).toContain(t('split.guide1'));
    expect(markup).toContain(t('zone.right.active'));
    expect(markup).toContain(t('zone.left.sub'));
    expect(markup).toContain(t('split.halfTop'));
    expect(markup).toMatch(/class="drag-ghost-card" style="left:1000px;top:400px"/);
    expect(markup).toContain('\u26A1');
  });
});

describe('a locked group card', () => {
  it('its lock button says so to the eye and to assistive tools', async () => {
    const h = barHarness([{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }]);
    h.locks.set('2,3', { slots: [] });
    const saved = { entries: [{ app: { hwnd: 1, key: '' } }, { group: [{ hwnd: 2, key: '' }, { hwnd: 3, key: '' }] }], shownIndex: 0 };
    await h.sync.firstFetch(saved as never);
    const markup = html(h, <DockBar />);
    expect(markup).toMatch(/class="card-mini-action lock locked" title="[^"]+" aria-label="[^"]+" aria-pressed="true"/);
    expect(markup).toContain(t('card.unlockView'));
    expect(markup.match(/card-mini-action lock"/g)).toHaveLength(1);
  });
});

describe('the launcher', () => {
  async function opened(recent: object[] = []) {
    const h = await started();
    h.storage.setItem(RECENT_APPS_STORAGE_KEY, JSON.stringify(recent));
    h.launcher.open();
    h.runFrames(2);
    return h;
  }

  it('with an empty query: the recent and quick-launch sections, the loading hint until the list arrives', async () => {
    const h = await opened([{ name: 'Paint', cmd: 'C:\\Paint.lnk' }]);
    const markup = html(h, <Launcher />);
    expect(classes(markup).slice(0, 2)).toEqual(['modal-backdrop launch-backdrop backdrop-pos-top', 'modal-box launch-modal-box']);
    expect(markup).toContain(t('launch.recent'));
    expect(markup).toMatch(/class="preset-btn launch-recent-btn" title="C:\\Paint.lnk"/);
    expect(classes(markup).filter((c) => c === 'preset-btn')).toHaveLength(6);
    expect(markup).toContain(`\u{1F4DD} Notepad`);
    expect(markup).toContain(t('launch.loading'));
    await vi.advanceTimersByTimeAsync(0);
    expect(html(h, <Launcher />)).not.toContain(t('launch.loading'));
  });

  it('with a query: the entry with the recent tag, the selected row, and the run-command row; no open window', async () => {
    const h = await opened([{ name: 'Notepad', cmd: 'notepad' }]);
    h.launcher.setQuery('note');
    h.launcher.onKey('ArrowDown');
    const markup = html(h, <Launcher />);
    expect([...markup.matchAll(/class="(launch-result-row[^"]*)" data-launch-index="(\d)"/g)].map((m) => `${m[2]} ${m[1]}`)).toEqual([
      '0 launch-result-row',
      '1 launch-result-row launch-result-cmd selected',
    ]);
    expect(markup).not.toContain('Notes');
    expect(markup).toContain(t('launch.recentTag'));
    expect(markup).toContain(`${t('launch.runCmd')} <b>note</b>`);
  });

  it('a light bar colour gives the light box', async () => {
    const h = await opened();
    h.settings.update({ dockBackgroundColor: '#f8fafc', dockPosition: 'left' });
    expect(classes(html(h, <Launcher />)).slice(0, 2)).toEqual(['modal-backdrop launch-backdrop backdrop-pos-left', 'modal-box launch-modal-box modal-light-surface']);
  });
});
