// Opens the replay page of the built-in demo in headless Chromium and checks
// that moving the slider and pressing the arrow keys change the step shown,
// and that the page logs no error and asks for nothing over the network.
//
// It speaks the DevTools protocol over Chromium's debugging pipe (file
// descriptors 3 and 4, messages ending in a NUL byte), so it needs nothing
// but node and the system Chromium.
//
//   node check-page.mjs <tolvarin-replay> <scratch directory>
//
// Exit status: 0 when every check passed, 1 on a failure, 77 (skipped) when
// there is no Chromium.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const SKIP = 77;
const [tool, scratch] = process.argv.slice(2);
if (!tool || !scratch) {
  console.error('usage: node check-page.mjs <tolvarin-replay> <scratch directory>');
  process.exit(2);
}

const chromium = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
if (!chromium) {
  console.log('SKIP: no Chromium at /usr/bin/chromium');
  process.exit(SKIP);
}

function fail(message) {
  console.error('browser test: FAILED: ' + message);
  process.exitCode = 1;
  throw new Error(message);
}

// The demo's page, made by the tool itself.
fs.mkdirSync(scratch, { recursive: true });
const outDir = path.join(scratch, 'replay-out');
const run = spawnSync(tool, ['--out', outDir], { encoding: 'utf8' });
if (run.status !== 0) {
  console.error(run.stdout + run.stderr);
  console.error('browser test: FAILED: tolvarin-replay exited with ' + run.status);
  process.exit(1);
}
const page = path.join(outDir, 'index.html');

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'replay-chromium-'));
const flags = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--user-data-dir=' + profile,
  '--remote-debugging-pipe', '--window-size=1400,1000',
];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
// In a process group of its own, so that its helpers (renderers, crash
// handler) go with it at the end.
const browser = spawn(chromium, [...flags, 'about:blank'],
  { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
let browserLog = '';
browser.stderr.on('data', (chunk) => { browserLog = (browserLog + chunk).slice(-4000); });

// --- the protocol ---
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];
let nextId = 1;
const pending = new Map();
const listeners = [];
let buffered = Buffer.alloc(0);
fromBrowser.on('data', (chunk) => {
  buffered = Buffer.concat([buffered, chunk]);
  let end;
  while ((end = buffered.indexOf(0)) >= 0) {
    const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
    buffered = buffered.subarray(end + 1);
    if (message.id !== undefined && pending.has(message.id)) {
      const { resolve, reject } = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else if (message.method) {
      for (const listener of listeners) listener(message);
    }
  }
});

function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  const message = { id, method, params };
  if (sessionId) message.sessionId = sessionId;
  toBrowser.write(JSON.stringify(message) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

function waitFor(method, sessionId) {
  return new Promise((resolve) => {
    const listener = (message) => {
      if (message.method === method && message.sessionId === sessionId) {
        listeners.splice(listeners.indexOf(listener), 1);
        resolve(message.params);
      }
    };
    listeners.push(listener);
  });
}

// --- the checks ---
const problems = [];
let session;

async function evaluate(expression) {
  const reply = await send('Runtime.evaluate', { expression, returnByValue: true }, session);
  if (reply.exceptionDetails) fail('evaluating ' + expression + ': ' + JSON.stringify(reply.exceptionDetails));
  return reply.result.value;
}

async function key(name, code) {
  const base = { key: name, code: name, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code };
  await send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base }, session);
  await send('Input.dispatchKeyEvent', { type: 'keyUp', ...base }, session);
}

async function mouse(type, x, y) {
  await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1,
    clickCount: 1 }, session);
}

// The step the page says it shows, and whether the picture agrees.
async function shown() {
  return evaluate(`(() => {
    const visible = Array.from(document.querySelectorAll('#picture .step'))
      .filter((g) => g.getAttribute('display') !== 'none').map((g) => Number(g.getAttribute('data-step')));
    return { step: Number(document.body.getAttribute('data-step')), slider: Number(document.getElementById('step-slider').value),
             label: document.getElementById('step-label').textContent, visible,
             sections: document.querySelectorAll('#state-body h2').length };
  })()`);
}

function expectStep(state, expected, what) {
  if (state.step !== expected || state.slider !== expected || state.visible.length !== 1 ||
      state.visible[0] !== expected || state.sections === 0) {
    fail(what + ': expected step ' + expected + ' shown, got ' + JSON.stringify(state));
  }
  console.log('ok: ' + what + ' -> ' + state.label);
}

async function main() {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  ({ sessionId: session } = await send('Target.attachToTarget', { targetId, flatten: true }));
  listeners.push((message) => {
    if (message.sessionId !== session) return;
    const p = message.params;
    if (message.method === 'Runtime.exceptionThrown') problems.push('exception: ' + JSON.stringify(p.exceptionDetails));
    if (message.method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert')) {
      problems.push('console.' + p.type + ': ' + JSON.stringify(p.args));
    }
    if (message.method === 'Log.entryAdded' && p.entry.level === 'error') problems.push('log: ' + p.entry.text);
    if (message.method === 'Network.requestWillBeSent' && !p.request.url.startsWith('file:')) {
      problems.push('network request: ' + p.request.url);
    }
  });
  await send('Runtime.enable', {}, session);
  await send('Log.enable', {}, session);
  await send('Network.enable', {}, session);
  await send('Page.enable', {}, session);
  const loaded = waitFor('Page.loadEventFired', session);
  await send('Page.navigate', { url: 'file://' + path.resolve(page) }, session);
  await loaded;

  const last = await evaluate('Number(document.getElementById("step-slider").max)');
  if (!(last >= 2)) fail('the demo should have at least three steps, the slider goes to ' + last);
  expectStep(await shown(), 0, 'page opened');

  // Drag the slider's thumb from its left end to its right end.
  const box = await evaluate(`(() => { const r = document.getElementById('step-slider').getBoundingClientRect();
    return { x: r.left, y: r.top + r.height / 2, w: r.width }; })()`);
  await mouse('mousePressed', box.x + 3, box.y);
  for (let i = 1; i <= 10; i++) await mouse('mouseMoved', box.x + 3 + ((box.w - 6) * i) / 10, box.y);
  await mouse('mouseReleased', box.x + box.w - 3, box.y);
  expectStep(await shown(), last, 'slider dragged to the end');

  await key('ArrowLeft', 37);
  expectStep(await shown(), last - 1, 'ArrowLeft');
  await key('ArrowLeft', 37);
  expectStep(await shown(), last - 2, 'ArrowLeft again');
  await key('ArrowRight', 39);
  expectStep(await shown(), last - 1, 'ArrowRight');
  await key('Home', 36);
  expectStep(await shown(), 0, 'Home');
  await key('ArrowLeft', 37);
  expectStep(await shown(), 0, 'ArrowLeft at the first step stays');

  if (problems.length > 0) fail('the page reported problems:\n  ' + problems.join('\n  '));
  console.log('browser test: every check passed');
}

const watchdog = setTimeout(() => {
  console.error('browser test: FAILED: no answer from Chromium within 90 s\n' + browserLog);
  process.exitCode = 1;
  finish();
}, 90000);

// Chromium's helpers may still write into the profile for a moment after
// the browser has gone; a profile that cannot be removed is no test failure.
function finish() {
  clearTimeout(watchdog);
  const removeProfile = () => {
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.log('note: could not remove ' + profile + ': ' + error.message);
    }
  };
  try {
    process.kill(-browser.pid, 'SIGKILL');
  } catch (error) {
    // already gone
  }
  if (browser.exitCode !== null || browser.signalCode !== null) {
    removeProfile();
    return;
  }
  browser.once('exit', removeProfile);
}

browser.on('exit', (code) => {
  if (pending.size > 0) {
    console.error('browser test: FAILED: Chromium exited (' + code + ') early\n' + browserLog);
    process.exitCode = 1;
    finish();
    process.exit(1);
  }
});

main().catch((error) => {
  if (!process.exitCode) console.error('browser test: FAILED: ' + error.message + '\n' + browserLog);
  process.exitCode = 1;
}).finally(finish);
