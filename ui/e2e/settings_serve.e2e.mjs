// The settings panel end to end: the dock's page from `nimbradock serve` on a simulated desktop,
// in Chromium. Open the settings, move the dock to the left and switch the language to Spanish:
// the bar moves and relabels at once, the native core is told the new position, and after a
// reload the page keeps both. Writes screenshots.
//
// Usage: node settings_serve.e2e.mjs PROGRAM SCENARIO OUTPUT_DIR [CHROMIUM]
// Exits 77 (skipped) when playwright-core (npm ci in ui/) or the browser is missing.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const kSkipped = 77;
const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const [program, scenario, outDir, chromiumPath = '/usr/bin/chromium'] = process.argv.slice(2);
if (!program || !scenario || !outDir) {
  console.error('usage: settings_serve.e2e.mjs PROGRAM SCENARIO OUTPUT_DIR [CHROMIUM]');
  process.exit(2);
}
const playwrightDir = join(ui, 'node_modules', 'playwright-core');
if (!existsSync(join(playwrightDir, 'package.json')) || !existsSync(chromiumPath)) {
  console.log('skipped: playwright-core (npm ci in ui/) or chromium is missing');
  process.exit(kSkipped);
}
const { chromium } = createRequire(import.meta.url)(playwrightDir);
mkdirSync(outDir, { recursive: true });

/** A text of a language table, read from its source so the test follows the tables. */
function text(language, key) {
  const source = readFileSync(join(ui, 'src', 'i18n', `${language}.ts`), 'utf8');
  const found = new RegExp(`'${key.replace(/\./g, '\\.')}':\\s*'((?:[^'\\\\]|\\\\.)*)'`).exec(source);
  if (!found) throw new Error(`no ${key} in ${language}.ts`);
  return found[1].replace(/\\'/g, "'");
}

let failures = 0;
function check(ok, message) {
  if (ok) return;
  failures += 1;
  console.error(`FAIL: ${message}`);
}

async function until(what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await test();
    if (last) return last;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const serve = spawn(program, ['serve', '--desktop', `sim:${scenario}`], { stdio: ['ignore', 'pipe', 'pipe'] });
let stdout = '';
let stderr = '';
serve.stdout.on('data', (chunk) => (stdout += chunk));
serve.stderr.on('data', (chunk) => (stderr += chunk));
const ended = new Promise((resolve) => serve.on('exit', (code) => resolve(code)));

const userDataDir = mkdtempSync(join(tmpdir(), 'nimbradock-settings-e2e-'));
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath: chromiumPath,
  headless: true,
  viewport: { width: 1280, height: 800 },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const english = { settings: text('en', 'ctrl.settings'), layout: text('en', 'settings.tab.layout') };
const spanish = { settings: text('es', 'ctrl.settings'), language: text('es', 'settings.tab.language'), layout: text('es', 'settings.tab.layout') };

try {
  const address = await until('the address serve prints', () => /the page is at (\S+)/.exec(stdout)?.[1]);
  const page = await context.newPage();
  const sent = [];
  page.on('websocket', (socket) => socket.on('framesent', (frame) => sent.push(JSON.parse(String(frame.payload)))));
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));

  await page.goto(address, { waitUntil: 'load' });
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
  check((await page.evaluate(() => document.documentElement.lang)) === 'es', 'the language was not kept after a reload');
  check((await page.locator('.ctrl-icon-btn.settings').getAttribute('title')) === spanish.settings, 'the bar is not in Spanish after a reload');
  const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('nimbraos_dock_settings_v1'))) ?? '{}');
  check(stored.dockPosition === 'left' && stored.language === 'es', `the stored settings are ${JSON.stringify(stored)}`);
  await page.screenshot({ path: join(outDir, 'settings-after-reload.png') });
  check(pageErrors.length === 0, `the page threw: ${pageErrors.join('; ')}`);
} catch (error) {
  check(false, String(error));
} finally {
  await context.close();
  serve.kill('SIGTERM');
  const code = await ended;
  check(code === 0, `serve ended with ${code}`);
  rmSync(userDataDir, { recursive: true, force: true });
  if (failures) console.error(`--- serve's standard error\n${stderr}`);
}
console.log(failures ? `${failures} failed` : 'PASS');
process.exit(failures ? 1 : 0);
