// The dock bar end to end: the page from `nimbradock serve` on a simulated desktop of five
// ordinary windows (bar_serve.json), in Chromium, checked against the same native core.
//   - The bar sits along each of the four edges as the settings panel moves it there, at the
//     thickness its settings give, with its cards laid out along it.
//   - Clicking a card tiles its window into the free area below the bar and minimises the window
//     that was shown.
//   - The context menu opens on a right click (the window enlarged) and closes on Escape and on a
//     press on its backdrop (the window shrunk again).
//   - A card swiped toward the screen edge closes its window: it is gone from the desktop.
//   - Two cards Ctrl-clicked and dragged into the screen merge into a group whose windows end
//     side by side.
//   - A reload of the page keeps the strip, the group and the shown view.
// Writes screenshots of the bar at the top and at the left edge.
// Run as every end-to-end test is (ui/e2e/harness.mjs).
import { join } from 'node:path';

import { coreCommand, runE2e, text, until, watchPage } from './harness.mjs';

const FIREFOX = 2001; // in front at start: shown in the free area, not a card
const NOTEPAD = 2002;
const CODE = 2003;
const PAINT = 2004;
const CALC = 2005;

/** A language table's text with its {placeholders} filled. */
const fill = (template, values) => template.replace(/\{(\w+)\}/g, (_, name) => String(values[name]));

/** The slot a window fills, as fractions of the free area, is [x, y, w, h] within 1 %. */
const slotIs = (slot, [x, y, w, h]) =>
  slot !== undefined && [slot.x_pct - x, slot.y_pct - y, slot.w_pct - w, slot.h_pct - h].every((d) => Math.abs(d) < 0.01);

const cardLocator = (page, hwnd) => page.locator(`.topbar-cards-strip [data-card-hwnd="${hwnd}"]`);

/** The strip as drawn: handle, group members (by title) and whether it is the shown card. */
const stripOf = (page) =>
  page.$$eval('.topbar-cards-strip [data-card-hwnd]', (cards) =>
    cards.map((card) => ({
      hwnd: Number(card.getAttribute('data-card-hwnd')),
      members: [...card.querySelectorAll('.group-cell')].map((cell) => cell.getAttribute('title')),
      shown: card.classList.contains('alone-active'),
    })),
  );

const centreOf = async (locator) => {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
};

/** Moves the mouse from `from` to `to` in steps, as a hand would, so each move is its own event. */
async function drag(page, from, to, steps = 12) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= steps; i += 1) await page.mouse.move(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
}

await runE2e(import.meta.url, async ({ serve, browser, checks, outDir }) => {
  const check = checks.check.bind(checks);
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000); // a missing element fails its check soon, not after 30 s
  const { sent, errors: pageErrors } = watchPage(page);
  const sentSince = (count, cmd) => sent.slice(count).filter((m) => m.cmd === cmd);

  await page.goto(serve.address, { waitUntil: 'load' });
  const bar = page.locator('.nimbraos-dock-bar');
  await bar.waitFor();
  await until('the four cards of the simulated desktop', async () => (await page.locator('.topbar-cards-strip [data-card-hwnd]').count()) === 4);
  check(
    JSON.stringify((await stripOf(page)).map((c) => c.hwnd)) === JSON.stringify([NOTEPAD, CODE, PAINT, CALC]),
    `the strip is not the windows behind the one in front: ${JSON.stringify(await stripOf(page))}`,
  );

  // ---- The four edges, moved there as a user does: the settings panel's layout tab -----------
  const moveTo = async (position) => {
    const before = sent.length;
    await page.click('.ctrl-icon-btn.settings');
    await page.locator('.settings-modal-box').waitFor();
    await page.locator('.settings-nav-item', { hasText: text('en', 'settings.tab.layout') }).click();
    await page.locator('.dock-pos-grid .dock-pos-card', { hasText: text('en', `pos.${position}`) }).click();
    await page.keyboard.press('Escape');
    await page.locator('.settings-modal-box').waitFor({ state: 'detached' });
    await until(`the bar at the ${position} edge`, () => bar.evaluate((el, p) => el.classList.contains(`pos-${p}`), position), 10000);
    check(
      sentSince(before, 'set_dock_position').some((m) => m.args?.position === position),
      `set_dock_position {${position}} was not sent`,
    );
  };

  const checkPlacement = async (position) => {
    const vertical = position === 'left' || position === 'right';
    const facts = await bar.evaluate((el) => {
      const style = getComputedStyle(el);
      const r = el.getBoundingClientRect();
      return {
        classes: [...el.classList],
        rect: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
        dockHeight: parseFloat(style.getPropertyValue('--dock-height')),
        dockWidth: parseFloat(style.getPropertyValue('--dock-width')),
        viewport: { width: innerWidth, height: innerHeight },
      };
    });
    const { rect, viewport } = facts;
    check(facts.classes.includes(vertical ? 'vertical' : 'horizontal'), `the ${position} bar's classes are ${facts.classes.join(' ')}`);
    const near = (a, b) => Math.abs(a - b) <= 1;
    const edges = {
      top: near(rect.top, 0) && near(rect.left, 0) && near(rect.width, viewport.width) && near(rect.height, facts.dockHeight),
      bottom: near(rect.bottom, viewport.height) && near(rect.left, 0) && near(rect.width, viewport.width) && near(rect.height, facts.dockHeight),
      left: near(rect.left, 0) && near(rect.top, 0) && near(rect.height, viewport.height) && near(rect.width, facts.dockWidth),
      right: near(rect.right, viewport.width) && near(rect.top, 0) && near(rect.height, viewport.height) && near(rect.width, facts.dockWidth),
    };
    check(edges[position], `the ${position} bar lies at ${JSON.stringify(rect)} in ${JSON.stringify(viewport)} (height ${facts.dockHeight}, width ${facts.dockWidth})`);
    // The cards follow one another along the bar and lie inside it, once they have sprung to their
    // new places.
    const cardBoxes = () =>
      page.$$eval('.topbar-cards-strip [data-card-hwnd]', (cards) =>
        cards.map((card) => {
          const r = card.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        }),
      );
    const laidOut = (boxes) =>
      boxes.length === 4 &&
      boxes.slice(1).every((b, i) => (vertical ? b.top >= boxes[i].bottom : b.left >= boxes[i].right)) &&
      boxes.slice(0, 2).every((b) => b.left >= rect.left - 1 && b.right <= rect.right + 1 && b.top >= rect.top - 1 && b.bottom <= rect.bottom + 1);
    const along = await until(`the cards along the ${position} bar`, async () => laidOut(await cardBoxes()), 8000).catch(() => false);
    check(along, `the ${position} bar's cards are not laid out along it: ${JSON.stringify(await cardBoxes())}`);
    check((await page.locator('.dock-fixed-actions .add-card').count()) === 2, `the ${position} bar lacks "Open App" and "Collapse"`);
    if (vertical) {
      // The vertical header holds its controls in one row under the clock.
      const rows = await page.$$eval('.vertical-controls .ctrl-icon-btn', (buttons) => new Set(buttons.map((b) => Math.round(b.getBoundingClientRect().top))).size);
      check(rows === 1, `the ${position} bar's controls take ${rows} rows`);
    }
  };

  await checkPlacement('top');
  await page.screenshot({ path: join(outDir, 'bar-top.png') });
  for (const position of ['left', 'bottom', 'right', 'top']) {
    await moveTo(position);
    await checkPlacement(position);
    if (position === 'left') await page.screenshot({ path: join(outDir, 'bar-left.png') });
  }

  // ---- A click tiles the card's window below the bar -------------------------------------------
  let before = sent.length;
  await cardLocator(page, NOTEPAD).click();
  await until('Notepad shown', () => cardLocator(page, NOTEPAD).evaluate((el) => el.classList.contains('alone-active')), 10000);
  const tiling = await until('the tiling command for Notepad', () =>
    sentSince(before, 'activate_and_tile_below').find((m) => m.args?.targetHwnd === NOTEPAD),
  );
  check(tiling.args.position === 'top' && tiling.args.topBarHeight > 0, `the tiling was sent as ${JSON.stringify(tiling.args)}`);
  check((tiling.args.minimizeHwnds ?? []).includes(FIREFOX), `the window shown before is not minimised by the tiling: ${JSON.stringify(tiling.args)}`);
  const below = { topBarHeight: tiling.args.topBarHeight, position: 'top' };
  const tiled = await until('Notepad in the free area below the bar', async () => {
    const [slot] = await coreCommand(page, 'get_window_slots', { hwnds: [NOTEPAD], ...below });
    return slotIs(slot, [0, 0, 1, 1]) ? slot : null;
  }).catch(async () => (await coreCommand(page, 'get_window_slots', { hwnds: [NOTEPAD], ...below }))[0]);
  check(slotIs(tiled, [0, 0, 1, 1]), `Notepad does not fill the free area below the bar: ${JSON.stringify(tiled)}`);
  const [status] = await coreCommand(page, 'check_tiled_windows_status', { hwnds: [NOTEPAD] });
  check(status && !status.is_overlapping_dock && !status.is_minimized, `Notepad after the tiling: ${JSON.stringify(status)}`);
  const firefoxMinimised = await until('Firefox minimised', async () =>
    (await coreCommand(page, 'get_windows', {})).find((w) => w.hwnd === FIREFOX)?.is_minimized === true,
  ).catch(() => false);
  check(firefoxMinimised, 'the window shown before the click was not minimised');
  check(await cardLocator(page, FIREFOX).isVisible(), 'the window shown before the click did not become a card');

  // ---- The context menu opens and closes --------------------------------------------------------
  const menu = page.locator('.dock-context-menu');
  const expandedArgs = (since) => sentSince(since, 'set_dock_expanded').map((m) => m.args?.expanded);
  for (const closeBy of ['Escape', 'backdrop']) {
    before = sent.length;
    const at = await centreOf(cardLocator(page, CODE));
    await page.mouse.click(at.x, at.y, { button: 'right' });
    await menu.waitFor({ timeout: 10000 });
    // On a top dock the menu opens at the pointer, anchored by its top left corner.
    const placed = await menu.evaluate((el) => [el.style.left, el.style.top, el.style.right, el.style.bottom]);
    check(
      Math.abs(parseFloat(placed[0]) - at.x) < 0.5 && Math.abs(parseFloat(placed[1]) - at.y) < 0.5 && placed[2] === '' && placed[3] === '',
      `the menu is placed at ${JSON.stringify(placed)}, the pointer at ${at.x},${at.y}`,
    );
    check(await menu.evaluate((el) => el.classList.contains('pos-top')), 'the menu does not carry the dock position');
    check(await cardLocator(page, CODE).evaluate((el) => el.classList.contains('context-active')), 'the card of the open menu is not marked');
    const labels = await menu.locator('.dock-ctx-item').allTextContents();
    check(
      [text('en', 'ctx.open'), text('en', 'ctx.minimize'), text('en', 'ctx.close')].every((label) => labels.some((l) => l.includes(label))),
      `the single window's menu lacks its entries: ${JSON.stringify(labels)}`,
    );
    check(expandedArgs(before)[0] === true, 'the window was not enlarged for the menu');
    if (closeBy === 'Escape') await page.keyboard.press('Escape');
    else await page.locator('.dock-context-backdrop').click({ position: { x: 600, y: 600 } });
    await menu.waitFor({ state: 'detached', timeout: 10000 });
    const shrunk = await until('the window shrunk after the menu', () => expandedArgs(before).at(-1) === false, 8000).catch(() => false);
    check(shrunk, `closing the menu by ${closeBy} did not shrink the window: ${JSON.stringify(expandedArgs(before))}`);
    check(!(await cardLocator(page, CODE).evaluate((el) => el.classList.contains('context-active'))), 'the card stays marked after the menu closed');
  }

  // ---- Swipe a card toward the edge: its window closes ------------------------------------------
  before = sent.length;
  const calc = await centreOf(cardLocator(page, CALC));
  const swipeFrom = { x: calc.x, y: calc.box.y + calc.box.height - 6 };
  await drag(page, swipeFrom, { x: swipeFrom.x, y: swipeFrom.y - 92 });
  const armed = page.locator(`[data-card-hwnd="${CALC}"] .card-close-overlay.toward-top.armed`);
  const armedShown = await armed.waitFor({ timeout: 8000 }).then(
    () => true,
    () => false,
  );
  check(armedShown, 'the swiped card shows no armed close overlay');
  if (armedShown) check((await armed.textContent()).includes(text('en', 'dragClose.release')), 'the armed overlay does not say "Release to close"');
  await page.mouse.up();
  const closed = await until('the swiped window gone from the desktop', async () =>
    !(await coreCommand(page, 'get_windows', {})).some((w) => w.hwnd === CALC),
  ).catch(() => false);
  check(closed, 'the swiped window is still on the desktop');
  check(sentSince(before, 'close_window').some((m) => m.args?.targetHwnd === CALC), 'close_window was not sent for the swiped card');
  await until('the swiped card gone', async () => (await cardLocator(page, CALC).count()) === 0, 8000).catch(() => {});
  check((await cardLocator(page, CALC).count()) === 0, 'the swiped card is still in the strip');

  // ---- Ctrl-click two cards and drag them into the screen: one group, side by side --------------
  before = sent.length;
  await page.keyboard.down('Control');
  await cardLocator(page, CODE).click();
  await cardLocator(page, PAINT).click();
  await page.keyboard.up('Control');
  const badges = await page.$$eval('.topbar-cards-strip .multi-selected', (cards) =>
    cards.map((c) => [Number(c.getAttribute('data-card-hwnd')), c.querySelector('.card-select-badge')?.textContent]),
  );
  check(JSON.stringify(badges) === JSON.stringify([[CODE, '1'], [PAINT, '2']]), `the selection is ${JSON.stringify(badges)}`);
  // The dock is back at the top: the hint says to drag one down, into the screen.
  const hint = fill(text('en', 'notice.mergeHintDown'), { count: 2, apps: 2 });
  check((await page.locator('.dock-notice-banner .dock-notice-text').textContent({ timeout: 3000 }).catch(() => null)) === hint, 'the merge hint is not shown');
  // The banner sits 10 px below the bar, and the native side is told its rectangle grown by 18 px.
  const toast = await until('the notice rectangle', () => sentSince(before, 'set_dock_toast_rect').findLast((m) => Array.isArray(m.args?.rect)), 8000).catch(() => null);
  const banner = await page.locator('.dock-notice-banner').boundingBox();
  const barBottom = (await bar.boundingBox()).height;
  const grown = banner && [Math.floor(banner.x - 18), Math.floor(banner.y - 18), Math.ceil(banner.x + banner.width + 18), Math.ceil(banner.y + banner.height + 18)];
  check(
    banner !== null && Math.abs(banner.y - (barBottom + 10)) <= 1 && JSON.stringify(toast?.args?.rect) === JSON.stringify(grown),
    `the notice rectangle ${JSON.stringify(toast?.args)} is not the banner ${JSON.stringify(banner)} grown by 18 px`,
  );

  before = sent.length;
  const code = await centreOf(cardLocator(page, CODE));
  await drag(page, code, { x: code.x + 40, y: code.y + 260 });
  const layer = page.locator('.merge-drag-layer');
  await until('the merge drag armed', async () => (await page.locator('.merge-drag-layer .merge-drag-card').count()) === 2, 8000).catch(() => {});
  check((await layer.locator('.merge-drag-card').count()) === 2, 'the merge drag does not carry the two selected cards');
  check(sentSince(before, 'set_dock_fullscreen_overlay').some((m) => m.args?.fullscreen === true), 'the merge drag did not ask for the full-screen overlay');
  await page.screenshot({ path: join(outDir, 'merge-drag.png') });
  await page.mouse.up();
  const layoutTiling = await until('the group tiled', () =>
    sentSince(before, 'tile_windows_layout').find((m) => (m.args?.slots ?? []).length === 2),
  );
  check(
    JSON.stringify(layoutTiling.args.slots.map((s) => s.hwnd).sort()) === JSON.stringify([CODE, PAINT]),
    `the group tiling names ${JSON.stringify(layoutTiling.args.slots)}`,
  );
  const sideBySide = async () => {
    const slots = await coreCommand(page, 'get_window_slots', { hwnds: [CODE, PAINT], ...below });
    const [left, right] = [...slots].sort((a, b) => a.x_pct - b.x_pct);
    return slots.length === 2 && slotIs(left, [0, 0, 0.5, 1]) && slotIs(right, [0.5, 0, 0.5, 1]) ? slots : null;
  };
  const merged = await until('the group side by side', sideBySide).catch(() => null);
  check(merged !== null, `the group's windows are not side by side: ${JSON.stringify(await coreCommand(page, 'get_window_slots', { hwnds: [CODE, PAINT], ...below }))}`);
  const groupCard = page.locator('.topbar-cards-strip .group-card');
  check((await groupCard.count()) === 1 && (await groupCard.evaluate((el) => el.classList.contains('alone-active'))), 'the merged group is not the shown card');
  check((await page.locator('.topbar-cards-strip .multi-selected').count()) === 0, 'the selection stays after the merge');
  const notepadMinimised = await until('Notepad minimised', async () =>
    (await coreCommand(page, 'get_windows', {})).find((w) => w.hwnd === NOTEPAD)?.is_minimized === true,
  ).catch(() => false);
  check(notepadMinimised, 'the window shown before the merge was not minimised');
  await page.screenshot({ path: join(outDir, 'bar-merged.png') });

  // ---- A reload keeps the layout ----------------------------------------------------------------
  const strip = await stripOf(page);
  check(strip.length === 3 && strip.some((c) => c.shown && c.members.length === 2), `the strip before the reload: ${JSON.stringify(strip)}`);
  // The group is saved a moment after the strip settles.
  const groupSaved = await until('the group saved', async () => {
    const saved = JSON.parse((await page.evaluate(() => localStorage.getItem('nimbraos-dock-layout-v1'))) ?? '{"entries":[]}');
    const group = saved.entries.find((entry) => Array.isArray(entry.group));
    return group && JSON.stringify(group.group.map((ref) => ref.hwnd).sort()) === JSON.stringify([CODE, PAINT]);
  }, 8000).catch(() => false);
  check(groupSaved, 'the merged group was never saved');
  await page.reload({ waitUntil: 'load' });
  await bar.waitFor();
  const same = await until('the same strip after the reload', async () =>
    JSON.stringify(await stripOf(page)) === JSON.stringify(strip),
    8000,
  ).catch(() => false);
  check(same, `the strip after the reload is ${JSON.stringify(await stripOf(page))}, before it was ${JSON.stringify(strip)}`);
  check((await until('still side by side after the reload', sideBySide, 10000).catch(() => null)) !== null, 'the group is no longer side by side after the reload');
  await page.screenshot({ path: join(outDir, 'bar-after-reload.png') });
  check(pageErrors.length === 0, `the page threw: ${pageErrors.join('; ')}`);
});
