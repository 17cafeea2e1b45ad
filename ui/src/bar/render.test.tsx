import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it } from 'vitest';
import { setLanguage, t } from '../i18n';
import type { Settings } from '../state/settings';
import { DockContext } from './context';
import { DockBar } from './DockBar';
import { NoticeBanner } from './NoticeBanner';
import { barHarness } from '../dock/testing';

afterEach(() => setLanguage('en'));

const en = { viewLocked: t('notice.viewLocked') };

async function render(settings: Partial<Settings>, saved: object | null = null) {
  const h = barHarness([{ hwnd: 1 }, { hwnd: 2 }, { hwnd: 3 }], settings);
  await h.sync.firstFetch(saved as never);
  const html = () =>
    renderToStaticMarkup(
      <DockContext.Provider value={h}>
        <DockBar />
      </DockContext.Provider>,
    );
  return { h, html };
}

const hintSpans = (html: string) => html.match(/class="(drag-hint-text|drag-hint-line)"/g) ?? [];

describe('the drag hint switch', () => {
  it.each<[string, Partial<Settings>, string]>([
    ['status line of a top dock', { dockPosition: 'top' }, 'drag.top'],
    ['vertical header of a left dock', { dockPosition: 'left' }, 'drag.left'],
  ])('%s: the hint text goes with showDragHint; the pill and card tooltips keep it', async (_name, settings, key) => {
    const on = (await render({ ...settings, showDragHint: true })).html();
    const off = (await render({ ...settings, showDragHint: false })).html();
    const hint = t(key);
    expect(hintSpans(on)).toHaveLength(1);
    expect(hintSpans(off)).toHaveLength(0);
    expect(off).toContain(`${t('card.tipOpen')}\n${hint}`);
    if (settings.dockPosition === 'top') expect(off).toContain(`class="drag-hint-pill" title="${hint}"`);
  });
});

describe('bar structure', () => {
  it.each<[Partial<Settings>, string[]]>([
    [{ dockPosition: 'top' }, ['nimbraos-dock-bar pos-top horizontal', 'topbar-status-line', 'dock-cards-row', 'topbar-cards-strip-wrapper', 'dock-fixed-actions']],
    [{ dockPosition: 'bottom', dockHeight: 220 }, ['nimbraos-dock-bar pos-bottom horizontal', 'dock-fixed-actions stack-actions']],
    [{ dockPosition: 'right', toolbarPlacement: 'side' }, ['nimbraos-dock-bar pos-right vertical', 'dock-tools-block', 'dock-tools-grid']],
    [{ dockAlign: 'center', dockBackgroundColor: '#f8fafc' }, ['topbar-cards-strip-wrapper align-center', 'light-surface']],
  ])('%j', async (settings, classes) => {
    const html = (await render(settings)).html();
    for (const name of classes) expect(html).toContain(name);
  });

  it('draws the shown card at its place with data-card-hwnd, and the controls in order', async () => {
    const saved = { entries: [{ app: { hwnd: 2, key: '' } }, { app: { hwnd: 1, key: '' } }, { app: { hwnd: 3, key: '' } }], shownIndex: 1 };
    const html = (await render({}, saved)).html();
    expect([...html.matchAll(/data-card-hwnd="(-?\d+)"/g)].map((m) => m[1])).toEqual(['2', '1', '3']);
    expect(html).toMatch(/class="top-app-card alone-active"[^>]*data-card-hwnd="1"|data-card-hwnd="1"[^>]*class="top-app-card alone-active"/);
    const controls = [...html.matchAll(/class="ctrl-icon-btn (\S+?)[ "]/g)].map((m) => m[1]);
    expect(controls).toEqual(['refresh', 'settings', 'theme-toggle', 'snip', 'record', 'minimize', 'close']);
  });

  it("a group card's title follows a language change", async () => {
    const saved = { entries: [{ app: { hwnd: 1, key: '' } }, { group: [{ hwnd: 2, key: '' }, { hwnd: 3, key: '' }] }], shownIndex: 0 };
    const { html } = await render({}, saved);
    expect(html()).toContain('title="Group of 2 apps (app2, app3)');
    setLanguage('es');
    expect(html()).toContain('title="Grupo de 2 apps (app2, app3)');
  });

  it('until the first window list arrives the strip is loading, not empty', async () => {
    const h = barHarness([]);
    const html = () =>
      renderToStaticMarkup(
        <DockContext.Provider value={h}>
          <DockBar />
        </DockContext.Provider>,
      );
    expect(html()).toContain(t('view.loadingWindows'));
    expect(html()).toContain('aria-busy="true"');
    expect(html()).not.toContain(t('view.noWindows'));
    await h.sync.firstFetch(null);
    expect(html()).toContain(t('view.noWindows'));
    expect(html()).not.toContain(t('view.loadingWindows'));
  });

  it('an empty desktop shows the translated empty state', async () => {
    const h = barHarness([]);
    await h.sync.firstFetch(null);
    setLanguage('ja');
    const html = renderToStaticMarkup(
      <DockContext.Provider value={h}>
        <DockBar />
      </DockContext.Provider>,
    );
    expect(html).toContain(t('view.noWindows'));
  });
});

describe('a page without a native channel', () => {
  it('says so, in the current language', async () => {
    const { NoChannel } = await import('../App');
    setLanguage('ko');
    const html = renderToStaticMarkup(<NoChannel />).replace(/&quot;/g, '"');
    expect(html).toContain('role="alert"');
    expect(html).toContain(t('view.noChannelTitle'));
    expect(html).toContain(t('view.noChannel'));
  });
});

describe('the notice banner', () => {
  const banner = (h: Awaited<ReturnType<typeof render>>['h']) =>
    renderToStaticMarkup(
      <DockContext.Provider value={h}>
        <NoticeBanner />
      </DockContext.Provider>,
    );

  it('a notice raised before a language switch is drawn in the new language', async () => {
    const { h } = await render({});
    h.bar.notice('notice.viewLocked');
    expect(banner(h)).toContain(t('notice.viewLocked'));
    setLanguage('es');
    const spanish = t('notice.viewLocked');
    expect(spanish).not.toBe(en.viewLocked);
    expect(banner(h)).toContain(spanish);
  });

  it.each<[string, string, string]>([
    ['update.available', 'info', 'status'],
    ['update.upToDate', 'success', 'status'],
    ['notice.mergeLimit', 'warning', 'status'],
    ['update.failed', 'error', 'alert'],
  ])('%s is drawn as its kind, %s', async (key, kind, role) => {
    const { h } = await render({});
    h.bar.notice(key, { version: '0.2.0', error: 'x' });
    const html = banner(h);
    expect(html).toContain(`class="dock-notice-banner floating ${kind}"`);
    expect(html).toContain(`role="${role}"`);
  });
});
