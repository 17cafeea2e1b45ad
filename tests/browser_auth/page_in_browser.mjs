// The sign-in page in a real browser: the served page runs its inlined SDK without errors, and
// its cancel button posts the state back so that the waiting command ends with "cancelled".
//
// Usage: node page_in_browser.mjs PLAYWRIGHT_CORE_DIR CHROMIUM PROGRAM... invoke [INVOKE_OPTIONS...]
// Exits 77 (skipped) when Playwright or the browser is missing.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const kSkipped = 77;
const [playwrightDir, chromiumPath, ...program] = process.argv.slice(2);
if (!playwrightDir || !existsSync(join(playwrightDir, 'package.json')) || !existsSync(chromiumPath ?? '')) {
  console.log('skipped: playwright-core (npm ci in ui/) or chromium is missing');
  process.exit(kSkipped);
}
const { chromium } = createRequire(import.meta.url)(playwrightDir);

const config = {
  apiKey: 'test-api-key',
  authDomain: 'nimbradock-test.firebaseapp.com',
  projectId: 'nimbradock-test',
  storageBucket: 'nimbradock-test.appspot.com',
  messagingSenderId: '1234567890',
  appId: '1:1234567890:web:abcdef',
};

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
}

const work = mkdtempSync(join(tmpdir(), 'nimbradock-page-'));
const addressFile = join(work, 'address');
const browserScript = join(work, 'browser.sh');
writeFileSync(browserScript, `#!/bin/sh\nprintf '%s\\n' "$1" > '${addressFile}'\n`);
chmodSync(browserScript, 0o755);

const env = { ...process.env, BROWSER: browserScript, XDG_DATA_HOME: work, XDG_CONFIG_HOME: work, XDG_DATA_DIRS: work };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
const command = spawn(program[0], [...program.slice(1), 'start_browser_google_auth', JSON.stringify({ config })], {
  env,
  stdio: ['ignore', 'pipe', 'pipe'],
});
let stdout = '';
let stderr = '';
command.stdout.on('data', (chunk) => (stdout += chunk));
command.stderr.on('data', (chunk) => (stderr += chunk));
const ended = new Promise((resolve) => command.on('exit', (code) => resolve(code)));

async function waitForAddress() {
  for (let i = 0; i < 400; i++) {
    if (existsSync(addressFile)) return readFileSync(addressFile, 'utf8').trim();
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the browser was not opened');
}

const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
try {
  const address = await waitForAddress();
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  const outsideRequests = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(new URL(address).origin)) outsideRequests.push(request.url());
  });

  await page.goto(address, { waitUntil: 'load' });
  const sdk = await page.evaluate(() =>
    ['initializeApp', 'getAuth', 'GoogleAuthProvider', 'signInWithPopup'].map((name) => typeof window.nimbradockAuthSdk?.[name]),
  );
  if (sdk.some((type) => type !== 'function')) fail(`the inlined SDK exposes ${sdk.join(', ')}`);
  if (!(await page.isVisible('#loginBtn'))) fail('the sign-in button is not shown');
  if (await page.isVisible('#statusBox')) fail('the status box is shown before use');

  await page.click('#cancelBtn');
  await page.waitForSelector('#cancelBtn', { state: 'hidden' });
  const status = await page.textContent('#statusBox');
  if (status !== 'Đã huỷ đăng nhập. Bạn có thể đóng tab này.') fail(`status after cancel: ${status}`);
  if (!(await page.isDisabled('#loginBtn'))) fail('the sign-in button is still enabled after cancel');

  const code = await Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve('timeout'), 10000))]);
  if (code !== 1 || stderr.trim() !== 'cancelled' || stdout !== '') {
    fail(`the command ended ${code} with ${JSON.stringify(stdout)} / ${JSON.stringify(stderr)}`);
  }
  if (pageErrors.length) fail(`page errors: ${pageErrors.join('; ')}`);
  if (outsideRequests.length) fail(`the page fetched from elsewhere: ${outsideRequests.join(', ')}`);
} catch (error) {
  fail(String(error));
} finally {
  await browser.close();
  command.kill();
  rmSync(work, { recursive: true, force: true });
}
if (!process.exitCode) console.log('ok: the page loads its SDK and cancels the sign-in');
