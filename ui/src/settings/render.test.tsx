import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DockContext } from '../bar/context';
import { LANGUAGES, setLanguage, t } from '../i18n';
import type { Settings } from '../state/settings';
import { PanelContext } from './context';
import type { SettingsTab } from './options';
import { SettingsPanel } from './SettingsPanel';
import { panelHarness, settle, type PanelHarness } from './testing';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setLanguage('en');
});

async function panel(stored: Partial<Settings>, tab: SettingsTab = 'appearance') {
  const h = panelHarness([{ hwnd: 1 }], stored);
  setLanguage(h.settings.get().language);
  h.panel.open(tab);
  h.runFrames(2);
  await settle();
  return { h, html: () => render(h) };
}

const render = (h: PanelHarness) =>
  renderToStaticMarkup(
    <DockContext.Provider value={h}>
      <PanelContext.Provider value={h}>
        <SettingsPanel />
      </PanelContext.Provider>
    </DockContext.Provider>,
  )
    .replace(/&#x27;/g, "'")
    .replace(/&quot;/g, '"');

describe('the panel frame', () => {
  it.each<[Partial<Settings>, string[], string[]]>([
    [
      {},
      ['modal-backdrop settings-fullscreen-backdrop settings-pos-top"', 'class="modal-box settings-modal-box"', `${t('settings.layout')} <b>${t('settings.horizontal')}</b>`],
      ['settings-light-backdrop', 'modal-light-surface'],
    ],
    [
      { dockPosition: 'right', settingsLightMode: true },
      ['settings-pos-right settings-light-backdrop', 'modal-box settings-modal-box modal-light-surface', `<b>${t('settings.vertical')}</b>`],
      [],
    ],
  ])('%j', async (stored, present, absent) => {
    const html = (await panel(stored)).html();
    for (const text of present) expect(html).toContain(text);
    for (const text of absent) expect(html).not.toContain(text);
  });

  it('five tabs in order with the current one active, its label in the header, the product name in the brand', async () => {
    const html = (await panel({}, 'behavior')).html();
    const tabs = [...html.matchAll(/class="settings-nav-item( active)?"[^>]*>(?:<svg.*?<\/svg>)([^<]+)</g)].map((m) => `${m[2]}${m[1] ? '*' : ''}`);
    expect(tabs).toEqual(['Appearance', 'Layout', 'Behavior*', 'Language', 'Account']);
    expect(html).toContain(`<h2>${t('settings.tab.behavior')}</h2>`);
    expect(html).toContain('NimbraDock</div>');
    expect(html).toContain(`aria-label="${t('settings.done')}"`);
    expect(html).toContain(t('settings.autoSaved'));
  });

  it('the reset button only on the Appearance tab, and only when the appearance differs', async () => {
    const reset = `title="${t('settings.resetTip')}"`;
    expect((await panel({ dockPosition: 'left', toolbarPlacement: 'side' })).html()).not.toContain(reset);
    expect((await panel({ itemGap: 4 })).html()).toContain(reset);
    expect((await panel({ itemGap: 4 }, 'layout')).html()).not.toContain(reset);
  });
});

describe('the Appearance tab', () => {
  it('swatches: the current one active with a dark check on a light colour, tooltips and names', async () => {
    const html = (await panel({ dockBackgroundColor: '#F8FAFC' })).html();
    expect(html).toContain(`class="color-swatch-btn active light-swatch" style="background:#f8fafc" title="${t('color.white')} (#F8FAFC)" aria-label="${t('settings.pickColor', { name: t('color.white') })}"`);
    expect(html).toMatch(/class="color-swatch-btn active light-swatch"[^>]*><svg[^>]*stroke="#0f172a"/);
    expect(html).toContain(`title="${t('color.night')} (#0F172A)"`);
    expect(html.match(/class="color-swatch-btn/g)).toHaveLength(8);
    expect(html).toContain('<span class="colour-dot" style="background:#f8fafc"></span>#F8FAFC');
    expect(html).toContain(`aria-label="${t('settings.customColorAria')}" value="#f8fafc"`);
    // The dock light mode switch follows the colour.
    expect(html).toContain(`role="switch" aria-checked="true" aria-label="${t('settings.dockLightMode')}"`);
  });

  it('sliders with their filled part and preset chips; the default chip reads "· Default"; the size is the width of a column', async () => {
    const html = (await panel({ dockPosition: 'left', dockWidth: 290, dockOpacity: 35 })).html();
    expect(html).toContain(`min="0" max="100" step="1" aria-label="${t('settings.opacity')}" style="--slider-pct:35%" value="35"`);
    expect(html).toContain(`class="radius-preset-chip active">35%</button>`);
    expect(html).toContain(`class="radius-preset-chip">95% · ${t('settings.default')}</button>`);
    expect(html).toContain(`aria-label="${t('settings.dockWidth')}" style="--slider-pct:50%" value="290"`);
    expect(html).not.toContain(`aria-label="${t('settings.dockHeight')}"`);
    expect(html).toContain('class="mini-edge-bar" style="width:46px"');
    expect(html.match(/class="setting-preview" aria-hidden="true"/g)).toHaveLength(6);
  });

  it('three style cards with previews; the current one selected', async () => {
    const html = (await panel({ uiStyle: 'liquid-glass' })).html();
    expect(html.match(/class="settings-style-card( selected)?"/g)).toEqual(['class="settings-style-card"', 'class="settings-style-card selected"', 'class="settings-style-card"']);
    expect(html).toContain('style-preview-box preview-neumorphism');
  });
});

describe('the other tabs', () => {
  it('Layout: four positions, the three card rows, the ultrawide status, the screen of the dock', async () => {
    const html = (await panel({ dockPosition: 'bottom', ultrawideLayout: 'on' }, 'layout')).html();
    expect(html.match(/class="dock-pos-card( selected)?"/g)).toHaveLength(4);
    expect(html).toContain('class="dock-pos-card selected"><svg');
    expect(html).toContain('pos-preview-screen pos-bottom');
    expect(html).toContain('class="dock-click-mode-grid ultrawide-mode-grid"');
    expect(html).toContain(`3 columns: ${t('settings.ultrawideOn')}`);
    expect(html).toContain(`<dt>${t('monitor.name')}</dt><dd>SIM-1 · ${t('monitor.primary')}</dd>`);
    expect(html).toContain('<dd>1920 × 1080</dd>');
    expect(html).toContain('<dd>1.78 (16:9)</dd>');
  });

  it('Behavior: the hidden apps with icon, name, key and the restore button', async () => {
    const icon = 'data:image/png;base64,AAAA';
    const withApps = (await panel({ ignoredApps: [{ key: 'c:\\apps\\slack.exe', name: 'Slack', icon }, { key: 'notes.exe', name: 'notes', icon: null }] }, 'behavior')).html();
    expect(withApps.match(/class="ignored-app-row"/g)).toHaveLength(2);
    expect(withApps).toContain(`<img class="ignored-app-icon" src="${icon}" alt=""/>`);
    expect(withApps).toContain('title="c:\\apps\\slack.exe">c:\\apps\\slack.exe</div>');
    expect(withApps).toContain(t('settings.ignoredAppRestore'));
    expect((await panel({}, 'behavior')).html()).toContain(t('settings.ignoredAppsEmpty'));
  });

  it('Language: six cards in the picker order, the current one checked; the whole panel speaks it', async () => {
    const html = (await panel({ language: 'ko' }, 'language')).html();
    const cards = [...html.matchAll(/class="settings-lang-card( selected)?" lang="(\w+)"/g)].map((m) => `${m[2]}${m[1] ? '*' : ''}`);
    expect(cards).toEqual(LANGUAGES.map((l) => (l.value === 'ko' ? 'ko*' : l.value)));
    expect(html).toContain(`<h2>${t('settings.tab.language')}</h2>`);
    expect(t('settings.tab.language')).not.toBe('Language');
  });
});
