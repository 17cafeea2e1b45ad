// The sign-in page in a real browser, in two runs of the real command:
// 1. The page loads under its Content-Security-Policy, whose rules the browser is seen to
//    apply (an injected inline script, a foreign script, frame and fetch are refused; the
//    provider's script host, API and auth domain are not), and completes the sign-in: its
//    script posts the tokens back with the cookie the page came with, and the command prints
//    them. The choice of a Google account is the one part played by the test: the SDK's popup
//    sign-in is replaced by one that answers fixed tokens, since no Google account (nor the
//    network) is at hand here.
// 2. The cancel button posts the state back, so that the waiting command ends with "cancelled".
// Nothing leaves the machine: requests to other hosts are answered by the test.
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
const tokens = { idToken: 'id-token-1', accessToken: 'access-token-1' };
const user = { email: 'ann@example.com', displayName: 'Ann' };

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
}

// One `invoke start_browser_google_auth` whose browser only writes the address down.
function startSignIn(work) {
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
  const run = { command, stdout: '', stderr: '' };
  command.stdout.on('data', (chunk) => (run.stdout += chunk));
  command.stderr.on('data', (chunk) => (run.stderr += chunk));
  const ended = new Promise((resolve) => command.on('exit', (code) => resolve(code)));
  run.ended = () => Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve('timeout'), 10000))]);
  run.address = (async () => {
    for (let i = 0; i < 400; i++) {
      if (existsSync(addressFile)) return readFileSync(addressFile, 'utf8').trim();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('the browser was not opened');
  })();
  return run;
}

// A page with its errors, and the requests to other hosts, answered here.
async function openPage(browser, address) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const outside = [];
  const origin = new URL(address).origin;
  await context.route(
    (url) => url.origin !== origin,
    (route) => {
      outside.push(route.request().url());
      const script = route.request().resourceType() === 'script';
      route.fulfill({ status: 200, contentType: script ? 'text/javascript' : 'text/html', body: '' });
    },
  );
  return { context, page, errors, outside };
}

// Before the page's own scripts run: record policy violations, and put a popup sign-in that
// answers fixed tokens in place of the SDK's, keeping the rest of the SDK.
function replaceThePopupSignIn({ tokens, user }) {
  window.testViolations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.testViolations.push(`${event.effectiveDirective} ${event.blockedURI}`),
  );
  let sdk;
  Object.defineProperty(window, 'nimbradockAuthSdk', {
    configurable: true,
    get: () => sdk,
    set: (real) => {
      class GoogleAuthProvider extends real.GoogleAuthProvider {
        static credentialFromResult(result) {
          return result.testCredential;
        }
      }
      const signInWithPopup = async (auth, provider) => {
        if (!(provider instanceof real.GoogleAuthProvider)) throw new Error('not a Google provider');
        return { user, testCredential: tokens };
      };
      sdk = { ...real, GoogleAuthProvider, signInWithPopup };
    },
  });
}

// Tries what the policy must refuse and what it must allow; answers the violations seen (for a
// frame the browser names only the refused origin).
async function probePolicy(page, authDomain) {
  return page.evaluate(async (authDomain) => {
    const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
    const inline = document.createElement('script');
    inline.textContent = 'window.testInjected = true;';
    document.body.append(inline);
    for (const src of ['https://apis.google.com/js/api.js?probe=1', 'https://evil.example/probe.js']) {
      const script = document.createElement('script');
      script.src = src;
      document.body.append(script);
    }
    for (const src of [`https://${authDomain}/__/auth/iframe?probe=1`, 'https://evil.example/probe.html']) {
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.append(frame);
    }
    for (const url of ['https://identitytoolkit.googleapis.com/v1/probe', 'https://evil.example/probe']) {
      await fetch(url, { mode: 'no-cors' }).catch(() => {});
    }
    await settle();
    return { injected: window.testInjected === true, violations: [...window.testViolations].sort(), cookie: document.cookie };
  }, authDomain);
}

async function signsIn(browser, work) {
  const run = startSignIn(work);
  const address = await run.address;
  const { context, page, errors, outside } = await openPage(browser, address);
  try {
    await page.addInitScript(replaceThePopupSignIn, { tokens, user });
    const response = await page.goto(address, { waitUntil: 'load' });
    if (!response.headers()['content-security-policy']) fail('the page came without a policy');
    const sdk = await page.evaluate(() =>
      ['initializeApp', 'getAuth', 'GoogleAuthProvider', 'signInWithPopup'].map((name) => typeof window.nimbradockAuthSdk?.[name]),
    );
    if (sdk.some((type) => type !== 'function')) fail(`the inlined SDK exposes ${sdk.join(', ')}`);
    if (!(await page.isVisible('#loginBtn'))) fail('the sign-in button is not shown');
    if (await page.isVisible('#statusBox')) fail('the status box is shown before use');

    const probe = await probePolicy(page, config.authDomain);
    if (probe.injected) fail('an injected inline script ran');
    const refused = ['connect-src https://evil.example/probe', 'frame-src https://evil.example',
      'script-src-elem https://evil.example/probe.js', 'script-src-elem inline'];
    if (JSON.stringify(probe.violations) !== JSON.stringify(refused)) {
      fail(`the policy refused ${JSON.stringify(probe.violations)}, not ${JSON.stringify(refused)}`);
    }
    if (probe.cookie !== '') fail(`the page's script can read the cookie: ${probe.cookie}`);
    const allowed = ['https://apis.google.com/js/api.js?probe=1', `https://${config.authDomain}/__/auth/iframe?probe=1`,
      'https://identitytoolkit.googleapis.com/v1/probe'];
    if (JSON.stringify([...outside].sort()) !== JSON.stringify([...allowed].sort())) {
      fail(`requests to other hosts: ${outside.join(', ')}`);
    }

    await page.click('#loginBtn');
    const status = await page
      .waitForFunction(() => document.querySelector('#statusBox.success')?.textContent)
      .then((handle) => handle.jsonValue())
      .catch(async () => `(no success) ${await page.textContent('#statusBox').catch(() => '')}`);
    if (status !== 'Đăng nhập thành công! Bạn có thể đóng tab này và quay lại NimbraDock.') fail(`status after sign-in: ${status}`);
    const code = await run.ended();
    const printed = JSON.stringify({ ...tokens, ...user });
    if (code !== 0 || run.stdout.trim() !== printed) {
      fail(`the sign-in ended ${code} with ${JSON.stringify(run.stdout)} / ${JSON.stringify(run.stderr)}`);
    }
    if (errors.length) fail(`page errors: ${errors.join('; ')}`);
  } finally {
    await context.close();
    run.command.kill();
  }
}

async function isCancelledFromThePage(browser, work) {
  const run = startSignIn(work);
  const address = await run.address;
  const { context, page, errors, outside } = await openPage(browser, address);
  try {
    await page.goto(address, { waitUntil: 'load' });
    await page.click('#cancelBtn');
    await page.waitForSelector('#cancelBtn', { state: 'hidden' });
    const status = await page.textContent('#statusBox');
    if (status !== 'Đã huỷ đăng nhập. Bạn có thể đóng tab này.') fail(`status after cancel: ${status}`);
    if (!(await page.isDisabled('#loginBtn'))) fail('the sign-in button is still enabled after cancel');
    const code = await run.ended();
    if (code !== 1 || run.stderr.trim() !== 'cancelled' || run.stdout !== '') {
      fail(`the cancel ended ${code} with ${JSON.stringify(run.stdout)} / ${JSON.stringify(run.stderr)}`);
    }
    if (errors.length) fail(`page errors: ${errors.join('; ')}`);
    if (outside.length) fail(`the page fetched from elsewhere: ${outside.join(', ')}`);
  } finally {
    await context.close();
    run.command.kill();
  }
}

const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
try {
  for (const scenario of [signsIn, isCancelledFromThePage]) {
    const work = mkdtempSync(join(tmpdir(), 'nimbradock-page-'));
    try {
      await scenario(browser, work);
      if (!process.exitCode) console.log(`ok: ${scenario.name}`);
    } catch (error) {
      fail(`${scenario.name}: ${error}`);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  }
} finally {
  await browser.close();
}
