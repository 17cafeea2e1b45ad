// What the end-to-end tests share: `nimbradock serve` on a simulated desktop, Debian's Chromium
// through playwright-core, checks that count failures, waiting for a condition, the language
// tables' texts, and commands sent to the same native core as the page's.
//
// Every test is run as: node NAME.e2e.mjs PROGRAM SCENARIO OUTPUT_DIR [CHROMIUM]
// and exits 0 (passed), 1 (failed), 2 (bad usage) or 77 (skipped: playwright-core or the
// browser is missing).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const kSkipped = 77;
export const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');

/** The command line of a test, or the end of the run when it is wrong or a tool is missing. */
export function testArguments(scriptUrl) {
  const [program, scenario, outDir, chromiumPath = '/usr/bin/chromium'] = process.argv.slice(2);
  if (!program || !scenario || !outDir) {
    console.error(`usage: ${basename(fileURLToPath(scriptUrl))} PROGRAM SCENARIO OUTPUT_DIR [CHROMIUM]`);
    process.exit(2);
  }
  const playwrightDir = join(uiDir, 'node_modules', 'playwright-core');
  if (!existsSync(join(playwrightDir, 'package.json')) || !existsSync(chromiumPath)) {
    console.log('skipped: playwright-core (npm ci in ui/) or chromium is missing');
    process.exit(kSkipped);
  }
  mkdirSync(outDir, { recursive: true });
  return { program, scenario, outDir, chromiumPath, playwrightDir };
}

/** A text of a language table, read from its source so that the tests follow the tables. */
export function text(language, key) {
  const source = readFileSync(join(uiDir, 'src', 'i18n', `${language}.ts`), 'utf8');
  const found = new RegExp(`'${key.replace(/\./g, '\\.')}':\\s*'((?:[^'\\\\]|\\\\.)*)'`).exec(source);
  if (found) return found[1].replace(/\\'/g, "'");
  // The view's own texts beside the tables (i18n/extra.ts): English is the first table there.
  if (language === 'en') {
    const extra = readFileSync(join(uiDir, 'src', 'i18n', 'extra.ts'), 'utf8');
    const quoted = new RegExp(`'${key.replace(/\./g, '\\.')}':\\s*("(?:[^"\\\\]|\\\\.)*")`).exec(extra);
    if (quoted) return JSON.parse(quoted[1]);
  }
  throw new Error(`no ${key} in ${language}.ts`);
}

/** Failed checks, counted; the run goes on after one so that a report shows them all. */
export class Checks {
  failures = 0;

  check(ok, message) {
    if (ok) return;
    this.failures += 1;
    console.error(`FAIL: ${message}`);
  }
}

/** The first truthy value of test(), asked every 50 ms; an error once timeoutMs have passed. */
export async function until(what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const value = await test();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** `nimbradock serve` on the scenario, with the page's address once it has printed it. */
export async function startServe(program, scenario) {
  const child = spawn(program, ['serve', '--desktop', `sim:${scenario}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  const serve = { child, stdout: '', stderr: '', address: '' };
  child.stdout.on('data', (chunk) => (serve.stdout += chunk));
  child.stderr.on('data', (chunk) => (serve.stderr += chunk));
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  serve.ended = ended;
  /** Stops serve and answers how it ended (0 when it stopped cleanly). */
  serve.stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    return ended;
  };
  try {
    serve.address = await until('the address serve prints', () => {
      if (child.exitCode !== null) throw new Error(`serve exited with ${child.exitCode}: ${serve.stderr}`);
      return /the page is at (\S+)/.exec(serve.stdout)?.[1];
    });
  } catch (error) {
    await serve.stop();
    throw error;
  }
  return serve;
}

/** Headless Chromium with a profile of its own, removed again by close(). */
export async function startChromium(playwrightDir, chromiumPath, viewport = { width: 1280, height: 800 }) {
  const { chromium } = createRequire(import.meta.url)(playwrightDir);
  const profile = mkdtempSync(join(tmpdir(), 'nimbradock-e2e-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * Records what a page sends over the channel (`sent`: the parsed {id, cmd, args} messages) and what
 * it throws (`errors`).
 */
export function watchPage(page) {
  const watched = { sent: [], errors: [] };
  page.on('websocket', (socket) =>
    socket.on('framesent', (frame) => {
      try {
        watched.sent.push(JSON.parse(String(frame.payload)));
      } catch {
        // A frame that is not a message of the channel is not the page's command.
      }
    }),
  );
  page.on('pageerror', (error) => watched.errors.push(String(error)));
  return watched;
}

/**
 * Sends one command to the native core the page is connected to, over a channel of its own opened
 * from the page (so with the page's origin and key), and answers its result; a refused command
 * throws its error text. The page's own channel and state are not touched.
 */
export async function coreCommand(page, cmd, args = {}) {
  const answer = await page.evaluate(
    ({ cmd, args }) =>
      new Promise((resolve) => {
        const key = new URLSearchParams(location.search).get('key');
        const socket = new WebSocket(`ws://${location.host}/channel?key=${encodeURIComponent(key)}`);
        const id = 1;
        socket.onopen = () => socket.send(JSON.stringify({ id, cmd, args }));
        socket.onmessage = (event) => {
          const message = JSON.parse(event.data);
          if (!Array.isArray(message.resolve) || message.resolve[0] !== id) return;
          socket.close();
          resolve({ ok: message.resolve[1] === true, payload: message.resolve[2] });
        };
        socket.onerror = () => resolve({ ok: false, payload: 'the channel could not be opened' });
      }),
    { cmd, args },
  );
  if (!answer.ok) throw new Error(`${cmd}: ${typeof answer.payload === 'string' ? answer.payload : JSON.stringify(answer.payload)}`);
  return answer.payload;
}

/**
 * Runs body({serve, browser, checks}) against serve on the scenario and a fresh Chromium, stops
 * both, prints serve's standard error when a check failed, and ends the process with the result.
 */
export async function runE2e(scriptUrl, body) {
  const args = testArguments(scriptUrl);
  const checks = new Checks();
  let serve = null;
  let browser = null;
  try {
    serve = await startServe(args.program, args.scenario);
    browser = await startChromium(args.playwrightDir, args.chromiumPath);
    await body({ ...args, serve, browser, checks });
  } catch (error) {
    checks.check(false, error instanceof Error ? (error.stack ?? error.message) : String(error));
  } finally {
    if (browser) await browser.close().catch((error) => checks.check(false, `closing the browser: ${error}`));
    if (serve) {
      const code = await serve.stop();
      checks.check(code === 0, `serve ended with ${code}`);
      if (checks.failures) console.error(`--- serve's standard error\n${serve.stderr}`);
    }
  }
  console.log(checks.failures ? `${checks.failures} failed` : 'PASS');
  process.exit(checks.failures ? 1 : 0);
}
