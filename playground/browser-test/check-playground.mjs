// Opens the playground in headless Chromium, makes a gesture over the demo
// scene with real pointer events and checks the page against the native
// tool: the rubber band drawn is the one the native replay of the saved
// gesture ends with, the saved scenario replays natively to the very trace
// the page showed, and a malformed scenario gives the tool's own error line
// and changes nothing.
//
//   node check-playground.mjs <playground directory> <tolvarin-replay> <scratch directory>
//
// Exit status: 0 when every check passed, 1 on a failure, 77 (skipped) when
// there is no Chromium or the playground has not been built.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { SKIP, openChromium } from '../../tools/replay/browser-test/chromium.mjs';

const [playground, toolArgument, scratch] = process.argv.slice(2);
if (!playground || !toolArgument || !scratch) {
  console.error('usage: node check-playground.mjs <playground directory> <tolvarin-replay> <scratch directory>');
  process.exit(2);
}
if (!fs.existsSync(path.join(playground, 'tolvarin-playground.js'))) {
  console.log('SKIP: no playground built in ' + playground + ' (cmake --preset wasm && cmake --build --preset wasm)');
  process.exit(SKIP);
}

// The tool runs in the scratch directory, so that it names the files as the page does.
const tool = path.resolve(toolArgument);

class Failure extends Error {}
function check(condition, what, detail = '') {
  if (!condition) throw new Failure(what + (detail ? ': ' + detail : ''));
  console.log('ok: ' + what);
}

fs.rmSync(scratch, { recursive: true, force: true });
fs.mkdirSync(scratch, { recursive: true });

// The native tool on a scenario file of the scratch directory, named as the page names it.
function nativeReplay(name, text) {
  fs.writeFileSync(path.join(scratch, name), text);
  const out = 'out-' + path.parse(name).name;
  const run = spawnSync(tool, [name, '--out', out], { cwd: scratch, encoding: 'utf8' });
  const tracePath = path.join(scratch, out, 'trace.jsonl');
  return { status: run.status, stderr: run.stderr.trim(),
    trace: run.status === 0 ? fs.readFileSync(tracePath, 'utf8') : '' };
}

const browser = await openChromium();
if (!browser) {
  console.log('SKIP: no Chromium');
  process.exit(SKIP);
}

async function settled() {
  // Two frames: the page sends at most one pointer event per frame.
  await browser.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
}

async function clientPoint(x, y) {
  return browser.evaluate(`(() => {
    const svg = document.querySelector('#picture svg');
    const p = svg.createSVGPoint(); p.x = ${x}; p.y = ${-y};
    const c = p.matrixTransform(svg.getScreenCTM());
    return { x: c.x, y: c.y };
  })()`);
}

async function moveTo(x, y) {
  const c = await clientPoint(x, y);
  await browser.mouse('mouseMoved', c.x, c.y);
  await settled();
}

async function clickAt(x, y) {
  const c = await clientPoint(x, y);
  await browser.mouse('mouseMoved', c.x, c.y);
  await settled();
  await browser.mouse('mousePressed', c.x, c.y, 1);
  await browser.mouse('mouseReleased', c.x, c.y, 0);
  await settled();
}

function lastShown(traceText) {
  const lines = traceText.split('\n').filter((l) => l).map((l) => JSON.parse(l)).filter((l) => !l.implicit);
  return lines[lines.length - 1];
}

try {
  await browser.open('file://' + path.resolve(playground, 'index.html') + '#example=demo');
  await browser.evaluate(`new Promise((resolve) => { const t = setInterval(() => {
    if (document.body.dataset.ready === 'true') { clearInterval(t); resolve(); } }, 20); })`);
  check(await browser.evaluate('document.querySelector("#picture svg #scene") !== null'), 'the demo scene is drawn');

  // Free space, then over the route, a click to fix a point, then over the port "in".
  await moveTo(212, 118);
  await moveTo(230, 150);
  await moveTo(254, 171);
  await clickAt(254, 171);
  await moveTo(290, 90);
  await moveTo(331, 42);
  const page = await browser.evaluate(`(() => ({
    trace: window.tolvarinPlayground.traceText(),
    scenario: window.tolvarinPlayground.scenarioText(),
    drawn: document.getElementById('live-rubber-band').getAttribute('points'),
    sides: Array.from(document.querySelectorAll('#summary dd')).map((d) => d.textContent),
  }))()`);
  const scenario = JSON.parse(page.scenario);
  const made = scenario.script.slice(3);
  check(made.filter((s) => s.op === 'pointer').length >= 5 && made.some((s) => s.op === 'setOrigin'),
    'the gesture holds the moves and the click', JSON.stringify(made));
  check(made.some((s) => s.op === 'pointer' && s.over === 'bus') && made.some((s) => s.op === 'pointer' && s.over === 'in'),
    'moves over the route and the port are delivered over them', JSON.stringify(made));

  const native = nativeReplay('gesture.json', page.scenario);
  check(native.status === 0, 'the saved gesture replays natively', native.stderr);
  check(native.trace === page.trace, 'the native trace is the one the page showed',
    native.trace.length + ' vs ' + page.trace.length + ' bytes');
  const last = lastShown(native.trace);
  const expectedPoints = last.preview.points.map((p) => p.at[0] + ',' + -p.at[1]).join(' ');
  check(page.drawn === expectedPoints, 'the drawn rubber band is the native replay\'s', page.drawn + ' vs ' + expectedPoints);
  check(page.sides.includes(last.agent._OriginSide) && page.sides.includes(last.agent._TargetSide),
    'both end sides are shown', JSON.stringify(page.sides));

  // A malformed scenario: the tool's own line, and nothing else changes.
  const bad = '{"script": [{"op": "construct"}, {"op": "pointer", "event": "sideways"}]}\n';
  const refused = nativeReplay('bad.json', bad);
  check(refused.status === 2 && refused.stderr.split('\n').length === 1, 'the tool refuses the malformed scenario', refused.stderr);
  const after = await browser.evaluate(`(() => {
    const loaded = window.tolvarinPlayground.load(${JSON.stringify(bad)}, 'bad.json');
    return { loaded, error: window.tolvarinPlayground.error(), scenario: window.tolvarinPlayground.scenarioText(),
             trace: window.tolvarinPlayground.traceText() };
  })()`);
  check(!after.loaded && after.error === refused.stderr, 'the page shows the tool\'s error line', after.error);
  check(after.scenario === page.scenario && after.trace === page.trace, 'the page keeps its scenario and trace');

  check(browser.problems.length === 0, 'the page reported no problems', browser.problems.join('\n  '));
  console.log('playground test: every check passed');
} catch (error) {
  console.error('playground test: FAILED: ' + error.message);
  process.exitCode = 1;
} finally {
  await browser.close();
}
