// `nimbradock serve` in a real browser: the page loads from serve, its get_windows call is answered
// through the WebSocket channel and its windows render; a page of another origin that holds the
// key (as if it had leaked) is refused the channel. Writes a screenshot of the page.
//
// Usage: node serve_in_browser.mjs PLAYWRIGHT_CORE_DIR CHROMIUM PROGRAM SCENARIO OUTPUT_DIR
// Exits 77 (skipped) when Playwright or the browser is missing.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const kSkipped = 77;
const [playwrightDir, chromiumPath, program, scenario, outDir] = process.argv.slice(2);
if (!playwrightDir || !existsSync(join(playwrightDir, 'package.json')) || !existsSync(chromiumPath ?? '')) {
  console.log('skipped: playwright-core (npm ci in ui/) or chromium is missing');
  process.exit(kSkipped);
}
const { chromium } = createRequire(import.meta.url)(playwrightDir);
mkdirSync(outDir, { recursive: true });

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
}

const serve = spawn(program, ['serve', '--desktop', `sim:${scenario}`], { stdio: ['ignore', 'pipe', 'pipe'] });
let stdout = '';
let stderr = '';
serve.stdout.on('data', (chunk) => (stdout += chunk));
serve.stderr.on('data', (chunk) => (stderr += chunk));
const ended = new Promise((resolve) => serve.on('exit', (code) => resolve(code)));

async function until(what, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const value = await test();
    if (value) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Another origin on this machine: a page that holds the right key and tries the channel.
const foreign = createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<!doctype html><title>foreign</title><script>
    const socket = new WebSocket(new URLSearchParams(location.search).get('channel'));
    socket.onopen = () => { document.title = 'opened'; socket.send(JSON.stringify({ id: 1, cmd: 'get_windows', args: {} })); };
    socket.onmessage = (event) => { document.title = 'answered ' + event.data.slice(0, 40); };
    socket.onclose = () => { if (document.title === 'foreign') document.title = 'refused'; };
  </script>`);
});
await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
const foreignOrigin = `http://127.0.0.1:${foreign.address().port}`;

const userDataDir = mkdtempSync(join(tmpdir(), 'nimbradock-serve-browser-'));
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath: chromiumPath,
  headless: true,
  viewport: { width: 1280, height: 400 },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const address = await until('the address serve prints', () => /the page is at (\S+)/.exec(stdout)?.[1]);
  const key = new URL(address).searchParams.get('key');
  const channel = `ws://${new URL(address).host}/channel?key=${key}`;

  const page = await context.newPage();
  const sent = [];
  const received = [];
  page.on('websocket', (socket) => {
    socket.on('framesent', (frame) => sent.push(JSON.parse(String(frame.payload))));
    socket.on('framereceived', (frame) => received.push(JSON.parse(String(frame.payload))));
  });
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(address, { waitUntil: 'load' });
  // The bar shows the windows that are not in front as cards.
  await until('the demo windows on the page', async () => {
    const text = await page.evaluate(() => document.body.innerText);
    return text.includes('Simulated desktop') && text.includes('todo.txt - Notepad') && text.includes('Calculator');
  });
  const asked = sent.find((message) => message.cmd === 'get_windows');
  if (!asked) fail(`the page sent no get_windows over the channel: ${JSON.stringify(sent).slice(0, 300)}`);
  const answer = received.find((message) => Array.isArray(message.resolve) && message.resolve[0] === asked?.id);
  if (!answer || answer.resolve[1] !== true || !answer.resolve[2].some((w) => w.title === 'todo.txt - Notepad'))
    fail(`get_windows was not answered through the channel: ${JSON.stringify(answer).slice(0, 300)}`);
  await page.screenshot({ path: join(outDir, 'serve-page.png') });
  console.log(`screenshot: ${join(outDir, 'serve-page.png')}`);
  if (pageErrors.length) fail(`the page threw: ${pageErrors.join('; ')}`);

  const intruder = await context.newPage();
  await intruder.goto(`${foreignOrigin}/?channel=${encodeURIComponent(channel)}`);
  const outcome = await until('the foreign page to learn its fate', async () => {
    const title = await intruder.title();
    return title === 'foreign' ? null : title;
  });
  if (outcome !== 'refused') fail(`a page of another origin got the channel: ${outcome}`);
  await until('the refusal in serve\'s log', () =>
    stderr.includes(`refused a channel request: the Origin ${foreignOrigin} is not this server's page`));
} catch (error) {
  fail(String(error));
} finally {
  await context.close();
  foreign.close();
  serve.kill('SIGTERM');
  const code = await ended;
  if (code !== 0) fail(`serve ended with ${code}`);
  rmSync(userDataDir, { recursive: true, force: true });
  if (process.exitCode) console.error(`--- serve's standard error\n${stderr}`);
}
if (!process.exitCode) console.log('PASS');
