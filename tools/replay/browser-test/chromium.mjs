// Headless Chromium for the project's page tests, driven over its DevTools
// debugging pipe (file descriptors 3 and 4, messages ending in a NUL byte),
// so that a test needs nothing but node and the system Chromium.
//
//   const browser = await openChromium();   // null when there is no Chromium
//   await browser.open('file:///...');
//   await browser.evaluate('1 + 1');
//   browser.problems                         // console errors, exceptions, network use
//   await browser.close();
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const SKIP = 77;

export function findChromium() {
  const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  return candidates.find((p) => p && fs.existsSync(p)) || null;
}

export async function openChromium({ timeoutMs = 90000 } = {}) {
  const executable = findChromium();
  if (!executable) return null;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvarin-chromium-'));
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--user-data-dir=' + profile,
    '--remote-debugging-pipe', '--window-size=1400,1000',
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  // In a process group of its own, so that its helpers go with it at the end.
  const child = spawn(executable, [...flags, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
  let log = '';
  child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });

  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];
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
        for (const listener of listeners.slice()) listener(message);
      }
    }
  });
  child.on('exit', (code) => {
    for (const { reject } of pending.values()) reject(new Error('Chromium exited (' + code + ') early\n' + log));
    pending.clear();
  });

  let session;
  function send(method, params = {}, sessionId = session) {
    const id = nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    toBrowser.write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
  }
  function waitFor(method) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === method && message.sessionId === session) {
          listeners.splice(listeners.indexOf(listener), 1);
          resolve(message.params);
        }
      };
      listeners.push(listener);
    });
  }

  const problems = [];
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' }, undefined);
  ({ sessionId: session } = await send('Target.attachToTarget', { targetId, flatten: true }, undefined));
  listeners.push((message) => {
    if (message.sessionId !== session) return;
    const p = message.params;
    if (message.method === 'Runtime.exceptionThrown') problems.push('exception: ' + JSON.stringify(p.exceptionDetails));
    if (message.method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert')) {
      problems.push('console.' + p.type + ': ' + JSON.stringify(p.args));
    }
    if (message.method === 'Log.entryAdded' && p.entry.level === 'error') problems.push('log: ' + p.entry.text);
    if (message.method === 'Network.requestWillBeSent' && !/^(file|data|blob):/.test(p.request.url)) {
      problems.push('network request: ' + p.request.url);
    }
  });
  for (const domain of ['Runtime', 'Log', 'Network', 'Page']) await send(domain + '.enable');

  const watchdog = setTimeout(() => {
    problems.push('no answer from Chromium within ' + timeoutMs / 1000 + ' s');
    close();
  }, timeoutMs);

  async function evaluate(expression) {
    const reply = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (reply.exceptionDetails) throw new Error('evaluating ' + expression + ': ' + JSON.stringify(reply.exceptionDetails));
    return reply.result.value;
  }

  // Chromium's helpers may still write into the profile for a moment after
  // the browser has gone; a profile that cannot be removed is no failure.
  function close() {
    clearTimeout(watchdog);
    return new Promise((resolve) => {
      const removeProfile = () => {
        try {
          fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
        } catch (error) {
          console.log('note: could not remove ' + profile + ': ' + error.message);
        }
        resolve();
      };
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // already gone
      }
      if (child.exitCode !== null || child.signalCode !== null) removeProfile();
      else child.once('exit', removeProfile);
    });
  }

  return {
    send, waitFor, evaluate, close, problems,
    log: () => log,
    async open(url) {
      const loaded = waitFor('Page.loadEventFired');
      await send('Page.navigate', { url });
      await loaded;
    },
    async mouse(type, x, y, buttons = 0) {
      await send('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', buttons,
        clickCount: type === 'mouseMoved' ? 0 : 1 });
    },
    async key(name, code) {
      const base = { key: name, code: name, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code };
      await send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
      await send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
    },
  };
}
