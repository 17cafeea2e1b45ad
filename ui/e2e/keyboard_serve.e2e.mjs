// The bar by keyboard and its accessibility, end to end: the page from `nimbradock serve` on the
// demo desktop, in Chromium.
//   - Tab reaches the strip once; the arrow keys move between the cards; Enter shows the focused
//     card's window (tiled by the native core); Shift+F10 opens its menu with the focus on its
//     first entry; the arrow keys move through the entries; Escape closes it and the focus is back
//     on the card.
//   - An open panel keeps Tab inside it and gives the focus back to the control that opened it.
//   - An axe-core scan of the bar, the menu, the launcher and every settings tab, in the dark and
//     the light theme, finds no serious or critical violation.
//   - With reduced motion and with a contrast theme emulated, the bar ends in the same places.
// Writes screenshots of the menu opened by keyboard and of the bar under both preferences.
// Run as every end-to-end test is (ui/e2e/harness.mjs).
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { runE2e, text, uiDir, until, watchPage } from './harness.mjs';

const focusedCard = (page) => page.evaluate(() => Number(document.activeElement?.getAttribute('data-card-hwnd') ?? 0));

await runE2e(import.meta.url, async ({ serve, browser, checks, outDir }) => {
  const check = checks.check.bind(checks);
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  const { sent, errors } = watchPage(page);
  await page.goto(serve.address, { waitUntil: 'load' });
  await until('the cards of the simulated desktop', async () => (await page.locator('.topbar-cards-strip [data-card-hwnd]').count()) >= 2);
  const strip = await page.$$eval('.topbar-cards-strip [data-card-hwnd]', (cards) => cards.map((c) => Number(c.getAttribute('data-card-hwnd'))));
  const [first, next] = strip;

  // ---- The strip: one tab stop, arrows, Enter -------------------------------------------------
  check((await page.locator('.topbar-cards-strip [data-card-hwnd][tabindex="0"]').count()) === 1, 'the strip is not one tab stop');
  for (let i = 0; i < 30 && (await focusedCard(page)) === 0; i += 1) await page.keyboard.press('Tab');
  check((await focusedCard(page)) === first, `Tab did not reach the first card: ${await focusedCard(page)}`);
  await page.keyboard.press('ArrowRight');
  check((await focusedCard(page)) === next, 'ArrowRight did not move to the next card');
  const card = page.locator(`.topbar-cards-strip [data-card-hwnd="${next}"]`);
  check((await card.locator('.card-mini-action.close').isVisible()) === true, "a focused card's buttons are hidden");
  const before = sent.length;
  await page.keyboard.press('Enter');
  await until('Enter tiles the focused card', async () => sent.slice(before).some((m) => m.cmd === 'activate_and_tile_below' || m.cmd === 'tile_windows_layout'));

  // ---- The menu: Shift+F10, arrows, Escape, focus back -----------------------------------------
  // The shown card keeps the focus; were it lost, Tab brings it back to the strip.
  for (let i = 0; i < 30 && (await focusedCard(page)) === 0; i += 1) await page.keyboard.press('Tab');
  const opener = await focusedCard(page);
  check(opener !== 0, 'no card has the focus after Enter');
  await page.keyboard.press('Shift+F10');
  await page.locator('[role="menu"]').waitFor();
  await until('the focus in the menu', async () => page.evaluate(() => document.activeElement?.getAttribute('role') === 'menuitem'));
  const entries = await page.locator('[role="menuitem"]').count();
  await page.keyboard.press('ArrowDown');
  const second = await page.evaluate(() => [...document.querySelectorAll('[role="menuitem"]')].indexOf(document.activeElement));
  check(entries < 2 || second === 1, `ArrowDown did not move to the second entry: ${second}`);
  await page.screenshot({ path: join(outDir, 'menu-by-keyboard.png') });
  await page.keyboard.press('Escape');
  await page.locator('[role="menu"]').waitFor({ state: 'detached' });
  check((await focusedCard(page)) === opener, 'the focus did not come back to the card after the menu');

  // ---- A panel keeps Tab inside and gives the focus back -----------------------------------------
  await page.focus('.ctrl-icon-btn.settings');
  await page.keyboard.press('Enter');
  await page.locator('[role="dialog"]').waitFor();
  // Opening takes the focus into the panel; Tab is pressed once it is there.
  await until('the focus in the open panel', async () =>
    page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]')),
  );
  let escaped = 0;
  for (let i = 0; i < 40; i += 1) {
    await page.keyboard.press(i % 5 === 4 ? 'Shift+Tab' : 'Tab');
    if (!(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]')))) escaped += 1;
  }
  check(escaped === 0, `Tab left the open settings panel ${escaped} times`);
  await page.keyboard.press('Escape');
  await page.locator('[role="dialog"]').waitFor({ state: 'detached' });
  await until('the focus back on the settings control', async () => page.evaluate(() => document.activeElement?.classList.contains('settings') === true));

  // ---- Accessibility scan -------------------------------------------------------------------------
  const { AxeBuilder } = createRequire(import.meta.url)(join(uiDir, 'node_modules', '@axe-core', 'playwright'));
  const scan = async (what) => {
    const result = await new AxeBuilder({ page }).analyze();
    const serious = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    check(serious.length === 0, `${what}: ${serious.map((v) => `${v.id} (${v.nodes.length}: ${v.nodes[0]?.target})`).join('; ')}`);
  };
  const tabs = ['appearance', 'layout', 'behavior', 'language', 'account'];
  for (const theme of ['dark', 'light']) {
    if (theme === 'light') {
      await page.click('.ctrl-icon-btn.theme-toggle');
      await page.waitForTimeout(300);
    }
    await scan(`the bar (${theme})`);
    await page.locator(`.topbar-cards-strip [data-card-hwnd]`).first().click({ button: 'right' });
    await page.locator('[role="menu"]').waitFor();
    await scan(`the menu (${theme})`);
    await page.keyboard.press('Escape');
    await page.locator('[role="menu"]').waitFor({ state: 'detached' });
    await page.getByText(text('en', 'action.openApp')).click();
    await page.locator('.launch-modal-box input').waitFor();
    await page.keyboard.type('e');
    await scan(`the launcher (${theme})`);
    await page.keyboard.press('Escape');
    await page.locator('.launch-modal-box').waitFor({ state: 'detached' });
    await page.click('.ctrl-icon-btn.settings');
    await page.locator('.settings-modal-box').waitFor();
    for (const tab of tabs) {
      await page.locator('.settings-nav-item', { hasText: text('en', `settings.tab.${tab}`) }).click();
      await page.waitForTimeout(200);
      await scan(`the settings tab ${tab} (${theme})`);
    }
    await page.keyboard.press('Escape');
    await page.locator('.settings-modal-box').waitFor({ state: 'detached' });
  }

  // ---- Reduced motion and a contrast theme: the same end states -----------------------------------
  const places = () => page.$$eval('.topbar-cards-strip [data-card-hwnd]', (cards) => cards.map((c) => { const r = c.getBoundingClientRect(); return [Math.round(r.left), Math.round(r.top), Math.round(r.width)]; }));
  const plain = await places();
  for (const [name, media] of [['reduced-motion', { reducedMotion: 'reduce' }], ['forced-colors', { forcedColors: 'active' }]]) {
    await page.emulateMedia(media);
    await page.waitForTimeout(400);
    check(JSON.stringify(await places()) === JSON.stringify(plain), `${name}: the cards moved`);
    await page.screenshot({ path: join(outDir, `bar-${name}.png`) });
    await page.emulateMedia({ reducedMotion: 'no-preference', forcedColors: 'none' });
  }
  check(errors.length === 0, `the page threw: ${errors.join('; ')}`);
});
