// The bar's responsiveness with 40 windows: the page from `nimbradock serve` on a simulated desktop
// of 40 windows (made here, in a temporary folder), in Debian's Chromium through playwright-core.
//   click to command: from the pointer release's event timestamp on a card to the moment the page
//     hands its tiling command to the WebSocket (both on the page's performance clock), for cards
//     clicked one after another, each once the previous tiling has replied; beside it the time to
//     the click's first command, since the view's geometry is read back before a new view is tiled,
//     and the page's script time (thread time, so not inflated by a busy machine) until the command;
//   script per pointer move: the page's script time (Chromium's ScriptDuration, CDP Performance)
//     for one pointer move and the frame it causes, while a card is dragged along the strip
//     (reordering) and into the screen (splitting); style and layout time beside it.
// Prints median and worst of each with the goals (under 50 ms from click to command, under 16 ms
// of script per pointer move). A benchmark: it reports, it does not fail on a figure.
// Usage: node bench/bar_serve_bench.mjs PROGRAM [CHROMIUM]   (PROGRAM: build/linux/src/main/nimbradock)
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startChromium, startServe, uiDir, until } from '../ui/e2e/harness.mjs';

const kWindows = 40;
const kClicks = 24;
const kMovesPerDrag = 60;
const kFirstHandle = 3001;

const [program, chromiumPath = '/usr/bin/chromium'] = process.argv.slice(2);
const playwrightDir = join(uiDir, 'node_modules', 'playwright-core');
if (!program) {
  console.error('usage: node bench/bar_serve_bench.mjs PROGRAM [CHROMIUM]');
  process.exit(2);
}
if (!existsSync(join(playwrightDir, 'package.json')) || !existsSync(chromiumPath)) {
  console.error('playwright-core (npm ci in ui/) or chromium is missing');
  process.exit(2);
}

/** 40 windows of 40 programs, each with an icon and a colour of its own; the first in front. */
function scenarioOf(count) {
  const processes = [{ pid: 4200, path: 'C:\\Program Files\\NimbraDock\\nimbradock.exe' }];
  const windows = [];
  const icons = [];
  for (let i = 0; i < count; i += 1) {
    const pid = 5000 + i;
    const colour = [(i * 53) % 256, (i * 97 + 80) % 256, (i * 151 + 40) % 256];
    processes.push({ pid, path: `C:\\Programs\\Tool${i}\\tool${i}.exe` });
    icons.push({ handle: 9000 + i, size: [32, 32], colour, alpha: 'own' });
    const left = 40 + (i % 10) * 60;
    const top = 200 + (i % 8) * 40;
    windows.push({
      hwnd: kFirstHandle + i,
      title: `Document ${i + 1} - Tool ${i}`,
      class: `ToolWindow${i}`,
      pid,
      style: ['WS_OVERLAPPEDWINDOW'],
      rect: [left, top, left + 900, top + 600],
      icon_big: 9000 + i,
      pixels: { colour },
    });
  }
  windows.push({ hwnd: 2008, title: 'NimbraDock', class: 'NimbraDockWindow', pid: 4200, rect: [0, 0, 1920, 165] });
  return {
    description: `${count} ordinary windows for the bar benchmark.`,
    dock: { pid: 4200, elevated: false, executable: 'C:\\Program Files\\NimbraDock\\nimbradock.exe' },
    processes,
    foreground: kFirstHandle,
    windows,
    icons,
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const summary = (values) => {
  const worst = Math.max(...values);
  return `median ${median(values).toFixed(2)}, worst ${worst.toFixed(2)} (#${values.indexOf(worst) + 1} of ${values.length})`;
};

// Watches, inside the page, the channel's sends and the pointer releases, on one clock.
const instrument = () => {
  const bench = { sends: [], releases: [] };
  window.__barBench = bench;
  const send = WebSocket.prototype.send;
  WebSocket.prototype.send = function sendWatched(data) {
    const at = performance.now();
    try {
      const message = JSON.parse(String(data));
      bench.sends.push({ at, cmd: message.cmd, id: message.id });
    } catch {
      // Not a message of the channel.
    }
    return send.call(this, data);
  };
  addEventListener('pointerup', (event) => bench.releases.push(event.timeStamp), true);
};

const folder = mkdtempSync(join(tmpdir(), 'nimbradock-bar-bench-'));
const scenario = join(folder, 'desktop.json');
writeFileSync(scenario, JSON.stringify(scenarioOf(kWindows)));
let serve = null;
let browser = null;
try {
  serve = await startServe(program, scenario);
  browser = await startChromium(playwrightDir, chromiumPath);
  const page = await browser.context.newPage();
  await page.addInitScript(instrument);
  const replied = new Set();
  page.on('websocket', (socket) =>
    socket.on('framereceived', (frame) => {
      try {
        const message = JSON.parse(String(frame.payload));
        if (Array.isArray(message.resolve)) replied.add(message.resolve[0]);
      } catch {
        // An event or a frame of no interest.
      }
    }),
  );
  await page.goto(serve.address, { waitUntil: 'load' });
  const cards = page.locator('.topbar-cards-strip [data-card-hwnd]');
  await until('the cards of 40 windows', async () => (await cards.count()) === kWindows - 1, 30000);
  const sendsNow = () => page.evaluate(() => window.__barBench.sends.length);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const metrics = async () => {
    const { metrics: list } = await cdp.send('Performance.getMetrics');
    const value = (name) => list.find((m) => m.name === name)?.value ?? 0;
    return { script: value('ScriptDuration'), style: value('RecalcStyleDuration'), layout: value('LayoutDuration') };
  };

  // ---- Click to command ---------------------------------------------------------------------
  const clickDelays = [];
  const firstCommandDelays = [];
  const clickScript = [];
  for (let i = 0; i < kClicks; i += 1) {
    // Cards across the visible part of the strip, never the one shown.
    const hwnd = kFirstHandle + 1 + ((i * 3) % 12);
    const card = page.locator(`.topbar-cards-strip [data-card-hwnd="${hwnd}"]`);
    if (await card.evaluate((el) => el.classList.contains('alone-active'))) continue;
    const from = await sendsNow();
    const before = await metrics();
    await card.click();
    const tiling = await until(`the tiling command for ${hwnd}`, () =>
      page.evaluate(
        ({ from, hwnd, TILINGS }) => {
          const bench = window.__barBench;
          const sends = bench.sends.slice(from);
          const sent = sends.find((s) => TILINGS.includes(s.cmd));
          // The first command the click causes: the previous view's geometry read, or the tiling.
          const first = sends.find((s) => s.cmd === 'get_window_slots' || TILINGS.includes(s.cmd));
          return sent ? { ...sent, first: first.at, release: bench.releases.at(-1), hwnd } : null;
        },
        { from, hwnd, TILINGS: ['activate_and_tile_below', 'tile_windows_layout'] },
      ),
    );
    clickScript.push(((await metrics()).script - before.script) * 1000);
    clickDelays.push(tiling.at - tiling.release);
    firstCommandDelays.push(tiling.first - tiling.release);
    await until('the tiling reply', () => replied.has(tiling.id), 15000);
    await page.waitForTimeout(150); // let the page settle: the flash, the strip's scroll
  }

  // ---- Script per pointer move while dragging ---------------------------------------------
  const twoFrames = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

  /** Drags a card by `step` per move; answers the script and style+layout ms of each move and its frames. */
  async function dragCost(hwnd, step) {
    const card = page.locator(`.topbar-cards-strip [data-card-hwnd="${hwnd}"]`);
    await card.scrollIntoViewIfNeeded(); // the clicks above scrolled the strip to their cards
    await page.waitForTimeout(300);
    const box = await card.boundingBox();
    let x = box.x + box.width / 2;
    let y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    const script = [];
    const frameWork = [];
    for (let i = 0; i < kMovesPerDrag; i += 1) {
      const before = await metrics();
      x += step.x;
      y += step.y;
      await page.mouse.move(x, y);
      await twoFrames();
      const after = await metrics();
      script.push((after.script - before.script) * 1000);
      frameWork.push((after.style - before.style + after.layout - before.layout) * 1000);
    }
    await page.mouse.up();
    await page.waitForTimeout(800); // the drop and the window's return to its bar
    return { script, frameWork };
  }

  // Along the strip (a reorder drag), then into the screen (a split drag, with its drop zones).
  const shown = Number(await page.locator('.topbar-cards-strip .alone-active').getAttribute('data-card-hwnd'));
  const dragged = [kFirstHandle + 2, kFirstHandle + 3, kFirstHandle + 4].find((h) => h !== shown);
  const orderBefore = await cards.evaluateAll((list) => list.map((card) => Number(card.getAttribute('data-card-hwnd'))));
  const reorder = await dragCost(dragged, { x: 5, y: 0 });
  const orderAfter = await cards.evaluateAll((list) => list.map((card) => Number(card.getAttribute('data-card-hwnd'))));
  const placesMoved = orderAfter.indexOf(dragged) - orderBefore.indexOf(dragged);
  const other = [kFirstHandle + 5, kFirstHandle + 6, kFirstHandle + 7].find((h) => h !== shown);
  const split = await dragCost(other, { x: 1, y: 8 });

  const version = browser.context.browser()?.version() ?? 'unknown';
  console.log(`bar_serve_bench: ${kWindows} windows on the simulated desktop, Chromium ${version}`);
  console.log(`click to tiling command (ms):             ${summary(clickDelays)}   goal < 50`);
  console.log(`script from click to command (ms, CPU):  ${summary(clickScript)}`);
  console.log(`click to its first command (ms):          ${summary(firstCommandDelays)}   (before the tiling, the shown view's geometry is read back)`);
  console.log(`script per pointer move, reorder (ms):    ${summary(reorder.script)}   goal < 16 (the card moved ${placesMoved} places)`);
  console.log(`style+layout per pointer move, reorder:   ${summary(reorder.frameWork)}`);
  console.log(`script per pointer move, split drag (ms): ${summary(split.script)}   goal < 16`);
  console.log(`style+layout per pointer move, split:     ${summary(split.frameWork)}`);
} finally {
  if (browser) await browser.close();
  if (serve) await serve.stop();
  rmSync(folder, { recursive: true, force: true });
}
