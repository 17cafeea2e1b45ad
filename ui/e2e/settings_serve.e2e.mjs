// The settings panel end to end: the dock's page from `nimbradock serve` on a simulated desktop,
// in Chromium. Open the settings, move the dock to the left and switch the language to Spanish:
// the bar moves and relabels at once, the native core is told the new position, and after a
// reload the page keeps both. Writes screenshots.
// Run as every end-to-end test is (ui/e2e/harness.mjs).
import { join } from 'node:path';

import { runE2e, text, until, watchPage } from './harness.mjs';

const english = { settings: text('en', 'ctrl.settings'), layout: text('en', 'settings.tab.layout') };
const spanish = { settings: text('es', 'ctrl.settings'), language: text('es', 'settings.tab.language'), layout: text('es', 'settings.tab.layout') };

await runE2e(import.meta.url, async ({ serve, browser, checks, outDir }) => {
  const check = checks.check.bind(checks);
  const page = await browser.context.newPage();
  const { sent, errors: pageErrors } = watchPage(page);

  await page.goto(serve.address, { waitUntil: 'load' });
  const bar = page.locator('.nimbraos-dock-bar');
  await bar.waitFor();
  await until('the cards of the simulated desktop', async () => (await page.locator('[data-card-hwnd]').count()) > 0);
  check(await bar.evaluate((el) => el.classList.contains('pos-top')), 'the bar does not start at the top');
  check((await page.locator('.ctrl-icon-btn.settings').getAttribute('title')) === english.settings, 'the settings control is not in English at start');

  // Open the settings and move the dock to the left edge.
  await page.click('.ctrl-icon-btn.settings');
  await page.locator('.settings-modal-box').waitFor();
  await page.locator('.settings-nav-item', { hasText: english.layout }).click();
  await page.locator('.dock-pos-card').nth(2).click();
  await until('the bar at the left edge', () => bar.evaluate((el) => el.classList.contains('pos-left') && el.classList.contains('vertical')), 2000);
  check(
    sent.some((m) => m.cmd === 'set_dock_position' && m.args?.position === 'left'),
    `set_dock_position {left} was not sent over the channel: ${JSON.stringify(sent.map((m) => m.cmd))}`,
  );
  check(await page.locator('.settings-fullscreen-backdrop.settings-pos-left').isVisible(), 'the panel does not follow the new edge');
  await page.screenshot({ path: join(outDir, 'settings-moved-left.png') });

  // Switch the language: the panel and the bar relabel at once.
  await page.locator('.settings-nav-item').nth(3).click();
  await page.locator('.settings-lang-card[lang="es"]').click();
  await until('the Spanish panel', async () => (await page.locator('.settings-header h2').textContent()) === spanish.language, 2000);
  check((await page.evaluate(() => document.documentElement.lang)) === 'es', 'the page language attribute is not es');
  check((await page.locator('.ctrl-icon-btn.settings').getAttribute('title')) === spanish.settings, 'the bar did not relabel in Spanish');
  check((await page.locator('.settings-nav-item').nth(1).textContent()) === spanish.layout, 'the tabs did not relabel in Spanish');
  check(
    sent.some((m) => m.cmd === 'set_tray_mode' && m.args?.quitLabel === text('es', 'tray.quit')),
    'the tray labels were not sent again in Spanish',
  );
  await page.screenshot({ path: join(outDir, 'settings-spanish.png') });

  // Close: the window shrinks back to its bar.
  const expandedBefore = sent.filter((m) => m.cmd === 'set_dock_expanded').length;
  await page.keyboard.press('Escape');
  await page.locator('.settings-modal-box').waitFor({ state: 'detached' });
  const shrunk = await until('the window shrunk to its bar', () => sent.filter((m) => m.cmd === 'set_dock_expanded').length > expandedBefore, 2000).catch(() => false);
  check(shrunk && sent.filter((m) => m.cmd === 'set_dock_expanded').at(-1)?.args?.expanded === false, 'closing the panel did not shrink the window');

  // Reload: both settings stay.
  await page.reload({ waitUntil: 'load' });
  await bar.waitFor();
  await until('the bar after the reload', () => bar.evaluate((el) => el.classList.contains('pos-left')), 5000);
  await until('the cards after the reload', async () => (await page.locator('[data-card-hwnd]').count()) > 0);
  check((await page.evaluate(() => document.documentElement.lang)) === 'es', 'the language was not kept after a reload');
  check((await page.locator('.ctrl-icon-btn.settings').getAttribute('title')) === spanish.settings, 'the bar is not in Spanish after a reload');
  const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('nimbraos_dock_settings_v1'))) ?? '{}');
  check(stored.dockPosition === 'left' && stored.language === 'es', `the stored settings are ${JSON.stringify(stored)}`);
  await page.screenshot({ path: join(outDir, 'settings-after-reload.png') });
  check(pageErrors.length === 0, `the page threw: ${pageErrors.join('; ')}`);
});
