// Splits, locked views and the launcher end to end: the dock's page from `nimbradock serve` on a
// simulated desktop (splits_serve.json), in Chromium, read back from the same native core.
// - A card pulled out of the bar and dropped into the right half of the screen: the shown window
//   and the dropped one end side by side.
// - A third card dropped into that view, then the three-window view switched to three columns
//   from the group card's context menu.
// - That view locked; the user drags one of its windows (the lock follows, as locks do); another
//   view shown and the locked one shown again: its windows return to the locked geometry.
// - The launcher: part of "Café Notes" typed without its accent, Enter: its window arrives below
//   the bar, filling the free area, as the shown view.
// Writes screenshots. Run as every end-to-end test is (ui/e2e/harness.mjs).
import { join } from 'node:path';

import { coreCommand, runE2e, text, until, watchPage } from './harness.mjs';

const FIREFOX = 2001;
const NOTEPAD = 2002;
const CODE = 2003;
const CALCULATOR = 2005;
const CAFE_NOTES = 2110; // opened by the launch of "Café Notes" (splits_serve.json)
const LOCKS_KEY = 'nimbraos-locked-views-v1';
const kTolerance = 0.01;

const layout3Columns = text('en', 'ctx.layout3Columns');

/** Whether two slots lists are the same geometry, window by window. */
function sameSlots(actual, expected, tolerance = kTolerance) {
  if (!Array.isArray(actual) || actual.length !== expected.length) return false;
  return expected.every((want) => {
    const got = actual.find((slot) => slot.hwnd === want.hwnd);
    return got && ['x_pct', 'y_pct', 'w_pct', 'h_pct'].every((k) => Math.abs(got[k] - want[k]) < tolerance);
  });
}

const slot = (hwnd, x_pct, y_pct, w_pct, h_pct) => ({ hwnd, x_pct, y_pct, w_pct, h_pct });
const describe = (slots) => JSON.stringify(slots?.map?.((s) => [s.hwnd, ...['x_pct', 'y_pct', 'w_pct', 'h_pct'].map((k) => +s[k].toFixed(3))]) ?? slots);

await runE2e(import.meta.url, async ({ serve, browser, checks, outDir }) => {
  const check = checks.check.bind(checks);
  const page = await browser.context.newPage();
  const { sent, errors: pageErrors } = watchPage(page);
  const shot = (name) => page.screenshot({ path: join(outDir, `${name}.png`) });

  await page.goto(serve.address, { waitUntil: 'load' });
  const bar = page.locator('.nimbraos-dock-bar');
  await bar.waitFor();
  const card = (hwnd) => page.locator(`[data-card-hwnd="${hwnd}"]`);
  await until('the cards of the simulated desktop', async () => (await card(NOTEPAD).count()) > 0 && (await card(CODE).count()) > 0);

  // The bar's thickness as the page sends it with its tiling, for reading slots back the same way.
  const barHeight = async () => {
    const box = await bar.boundingBox();
    return Math.round(box.height);
  };
  // The tiling area as the page asks for it: below the bar thickness its tiling commands carry.
  const tiledBarHeight = async () => sent.findLast((m) => typeof m.args?.topBarHeight === 'number')?.args.topBarHeight ?? (await barHeight());
  const slotsOf = async (hwnds) => coreCommand(page, 'get_window_slots', { hwnds, topBarHeight: await tiledBarHeight(), position: 'top' });
  const slotsBecome = (what, hwnds, expected) =>
    until(what, async () => sameSlots(await slotsOf(hwnds), expected), 15000).catch(async () => {
      const lastTile = sent.findLast((m) => /^(tile_windows_layout|activate_and_tile_below)$/.test(m.cmd));
      check(false, `${what}: the windows are at ${describe(await slotsOf(hwnds))}, expected ${describe(expected)}; the last tiling sent: ${JSON.stringify(lastTile)}`);
      return false;
    });
  const shownCard = async () => Number(await page.locator('.top-app-card.alone-active').first().getAttribute('data-card-hwnd'));
  const settled = () => until('the view settled', async () => (await page.locator('.split-drag-overlay').count()) === 0 && (await page.locator('.dock-context-menu').count()) === 0, 5000);

  // Firefox, the foreground window, is the shown view from the start (so it has no card).
  await until('Firefox as the shown view', () => sent.some((m) => m.cmd === 'get_window_slots' && m.args?.hwnds?.join() === String(FIREFOX)), 10000);
  check((await card(FIREFOX).count()) === 0, 'the shown window has a card of its own in the strip');

  /**
   * Pulls a card down out of the bar into the screen and drops it at (fx, fy) of the free area
   * below the bar, checking the hovered drop zone on the way.
   */
  async function splitDrag(hwnd, fx, fy, badgeKey, shotName) {
    const box = await card(hwnd).boundingBox();
    const start = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    // Straight down, well past the start threshold, then to the drop point in small steps.
    await page.mouse.move(start.x, start.y + 40, { steps: 4 });
    await page.locator('.split-drag-overlay.active').waitFor({ timeout: 5000 });
    const viewport = page.viewportSize();
    const top = await barHeight();
    const target = { x: viewport.width * fx, y: top + (viewport.height - top) * fy };
    await page.mouse.move(target.x, target.y, { steps: 8 });
    const badge = page.locator('.split-drop-zone.target-active .split-zone-badge.drop-here');
    const hovering = await until(`the ${badgeKey} drop zone hovered`, async () => (await badge.count()) === 1 && (await badge.textContent()) === text('en', badgeKey), 3000).catch(() => false);
    check(hovering, `the drop zone under the pointer is not ${badgeKey}: ${await badge.allTextContents()}`);
    check(await card(hwnd).evaluate((el) => el.classList.contains('drag-source')), 'the dragged card is not marked as the drag source');
    check(
      sent.some((m) => m.cmd === 'set_dock_fullscreen_overlay' && m.args?.fullscreen === true && m.args?.position === 'top'),
      'the overlay was not asked for with set_dock_fullscreen_overlay',
    );
    await shot(shotName);
    await page.mouse.up();
    await page.locator('.split-drag-overlay.active').waitFor({ state: 'detached', timeout: 5000 });
  }

  // 1. Notepad dropped into the right half: Firefox left, Notepad right.
  await splitDrag(NOTEPAD, 0.8, 0.5, 'zone.right.active', 'split-drag-right');
  await slotsBecome('Firefox and Notepad side by side', [FIREFOX, NOTEPAD], [slot(FIREFOX, 0, 0, 0.5, 1), slot(NOTEPAD, 0.5, 0, 0.5, 1)]);
  await shot('split-side-by-side');

  // 2. Code dropped bottom right of the two: the variant "right" (Firefox left, the others
  // stacked right).
  await settled();
  await splitDrag(CODE, 0.8, 0.8, 'zone.br.active', 'split-drag-bottom-right');
  const three = [FIREFOX, NOTEPAD, CODE];
  const mainLeft = [slot(FIREFOX, 0, 0, 0.5, 1), slot(NOTEPAD, 0.5, 0, 0.5, 0.5), slot(CODE, 0.5, 0.5, 0.5, 0.5)];
  await slotsBecome('the three windows with the main one left', three, mainLeft);

  // The view came from drops, so it has no card yet: showing Calculator puts it into the strip as
  // a group card; a click on that card shows it again, drawn highlighted.
  await settled();
  await card(CALCULATOR).click();
  await slotsBecome('Calculator shown alone', [CALCULATOR], [slot(CALCULATOR, 0, 0, 1, 1)]);
  const groupCard = page.locator('.top-app-card.group-card');
  await groupCard.waitFor({ timeout: 5000 });
  await groupCard.click();
  const group = page.locator('.top-app-card.group-card.alone-active');
  await group.waitFor({ timeout: 5000 });
  await slotsBecome('the three windows shown again', three, mainLeft);

  // Three columns, chosen from the shown group card's context menu: the view is tiled again.
  await settled();
  await group.click({ button: 'right' });
  const columnsEntry = page.locator('.dock-context-menu .dock-ctx-item', { hasText: layout3Columns });
  await columnsEntry.waitFor({ timeout: 5000 });
  await shot('layout-menu');
  await columnsEntry.click();
  const third = 1 / 3;
  const columns = [slot(FIREFOX, 0, 0, third, 1), slot(NOTEPAD, third, 0, third, 1), slot(CODE, 2 * third, 0, third, 1)];
  await slotsBecome('three columns', three, columns);
  await shot('three-columns');

  // 3. Lock the view: the lock stores the three columns.
  await settled();
  // The card's small buttons show while the pointer is over it, as for a user.
  const lockButton = group.locator('.card-mini-action.lock');
  await group.hover();
  await lockButton.click();
  const storedLock = async () => {
    const views = JSON.parse((await page.evaluate((key) => localStorage.getItem(key), LOCKS_KEY)) ?? '{}');
    return Object.values(views).find((view) => Array.isArray(view?.slots) && view.slots.length === 3 && three.every((h) => view.slots.some((s) => s.hwnd === h))) ?? null;
  };
  const locked = await until('the view locked', storedLock, 5000).catch(() => null);
  check(locked && sameSlots(locked.slots, columns), `the lock does not hold the three columns: ${describe(locked?.slots)}`);
  check(await lockButton.evaluate((el) => el.classList.contains('locked') && el.getAttribute('aria-pressed') === 'true'), 'the lock button does not show the view as locked');

  // The user drags Notepad's lower edge up by 300 px, as a person would with the mouse: the
  // locked view follows the user's adjustment.
  const dragged = await coreCommand(page, 'sim:drag_window', { hwnd: NOTEPAD, by: [0, 0, 0, -300] });
  check(Array.isArray(dragged) && dragged.length === 4, `the drag answered ${JSON.stringify(dragged)}`);
  const moved = (await slotsOf([NOTEPAD]))[0];
  check(moved.h_pct < 0.8 && Math.abs(moved.x_pct - third) < kTolerance, `Notepad was not made shorter by the drag: ${describe([moved])}`);
  const followed = await until('the lock following the drag', async () => {
    const lock = await storedLock();
    return lock && lock.slots.some((s) => s.hwnd === NOTEPAD && Math.abs(s.h_pct - moved.h_pct) < kTolerance) ? lock : null;
  }, 5000).catch(() => null);
  check(followed, `the lock did not follow the user's drag: ${describe((await storedLock())?.slots)}`);
  const lockedSlots = followed?.slots ?? columns;
  await shot('locked-after-drag');

  // Another view: Calculator alone. Then the locked view again, from its group card.
  await settled();
  await card(CALCULATOR).click();
  await slotsBecome('Calculator shown again', [CALCULATOR], [slot(CALCULATOR, 0, 0, 1, 1)]);
  check((await shownCard()) === CALCULATOR, 'the Calculator card is not the shown card');
  await shot('other-view');
  const tilesBefore = sent.length;
  await groupCard.click();
  await slotsBecome('the locked geometry back', three, lockedSlots);
  const retile = sent.slice(tilesBefore).find((m) => m.cmd === 'tile_windows_layout' || m.cmd === 'activate_and_tile_below');
  check(retile && sameSlots(retile.args?.slots, lockedSlots), `the view was not tiled with its locked slots: ${JSON.stringify(retile)}`);
  await shot('locked-view-back');

  // 4. The launcher: "cafe no" finds "Café Notes"; Enter starts it and its window arrives below
  // the bar as the shown view.
  await settled();
  await page.locator(`.top-app-card.add-card[title="${text('en', 'action.openAppTip')}"]`).click();
  const search = page.locator('.launch-search input');
  await search.waitFor({ timeout: 5000 });
  await until('the search field focused', () => search.evaluate((el) => el === document.activeElement), 3000);
  await search.pressSequentially('cafe no');
  const firstRow = page.locator('.launch-result-row.selected .launch-result-name');
  await until('Café Notes as the selected result', async () => (await firstRow.count()) === 1 && (await firstRow.textContent()) === 'Café Notes', 5000);
  await shot('launcher-search');
  await page.keyboard.press('Enter');
  await page.locator('.launch-modal-box').waitFor({ state: 'detached', timeout: 5000 });
  const launch = await until('the launch sent', () => sent.find((m) => m.cmd === 'launch_program_at'), 5000);
  check(/\\Café Notes\.lnk$/.test(launch.args?.cmd ?? ''), `the launch was not of Café Notes' shortcut: ${JSON.stringify(launch.args)}`);
  await until('the Café Notes card as the shown view', async () => (await card(CAFE_NOTES).count()) === 1 && (await shownCard()) === CAFE_NOTES, 15000);
  await slotsBecome('Café Notes filling the free area below the bar', [CAFE_NOTES], [slot(CAFE_NOTES, 0, 0, 1, 1)]);
  const [cafe] = (await coreCommand(page, 'get_windows', {})).filter((w) => w.hwnd === CAFE_NOTES);
  check(cafe && !cafe.is_minimized && cafe.title === 'Untitled - Café Notes', `the launched window is ${JSON.stringify(cafe)}`);
  await shot('launched');

  check(pageErrors.length === 0, `the page threw: ${pageErrors.join('; ')}`);
});
