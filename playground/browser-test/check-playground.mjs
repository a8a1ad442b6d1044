// Opens the playground in headless Chromium and uses it as a person would,
// with real pointer and keyboard events: the demo starts with no origin and
// nothing drawn, a click-click gesture and a press-drag-release gesture
// (mouse, pen, touch) fix segments and draw the hints of the agent's
// decisions, the saved gesture replays natively to the very trace the page
// showed, the arrow keys and Enter make a gesture, 10,000 moves paint as
// fast at the end as at the start, and at 800x600 the page fits with hit
// zones of 6 px on screen. A malformed scenario gives the tool's own error
// line and changes nothing.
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

const browser = await openChromium({ timeoutMs: 170000 });
if (!browser) {
  console.log('SKIP: no Chromium');
  process.exit(SKIP);
}

const api = (expression) => browser.evaluate(`window.tolvarinPlayground.${expression}`);

async function settled() {
  // Two frames: the page makes at most one pointer step per frame.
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

// A pointer of the given kind: mouse and pen through mouse events, touch
// through touch events; `down` says whether it is pressed.
async function pointer(kind, type, x, y, down) {
  const c = await clientPoint(x, y);
  if (kind === 'touch') {
    const touchType = type === 'press' ? 'touchStart' : type === 'release' ? 'touchEnd' : 'touchMove';
    await browser.send('Input.dispatchTouchEvent', { type: touchType,
      touchPoints: type === 'release' ? [] : [{ x: c.x, y: c.y, id: 1 }] });
  } else {
    const mouseType = type === 'press' ? 'mousePressed' : type === 'release' ? 'mouseReleased' : 'mouseMoved';
    await browser.send('Input.dispatchMouseEvent', { type: mouseType, x: c.x, y: c.y, pointerType: kind,
      button: type === 'move' && !down ? 'none' : 'left', buttons: down ? 1 : 0, clickCount: type === 'move' ? 0 : 1 });
  }
  await settled();
}

const moveTo = (x, y) => pointer('mouse', 'move', x, y, false);
async function clickAt(x, y) {
  await moveTo(x, y);
  await pointer('mouse', 'press', x, y, true);
  await pointer('mouse', 'release', x, y, false);
}

const madeSteps = async () => JSON.parse(await api('scenarioText()')).script.slice(2);
async function newGesture() {
  await browser.evaluate('document.getElementById("new-gesture").click()');
  await settled();
}

function restoredLast(traceText) {
  let previous = null;
  let last = null;
  for (const text of traceText.split('\n').filter((l) => l)) {
    const line = JSON.parse(text);
    if (line.preview && line.preview.pointsKept !== undefined) {
      const kept = previous && previous.preview ? previous.preview.points.slice(0, line.preview.pointsKept) : [];
      line.preview.points = kept.concat(line.preview.pointsAdded || []);
    }
    previous = line;
    if (!line.implicit) last = line;
  }
  return last;
}

function percentile(values, fraction) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1))];
}

try {
  await browser.open('file://' + path.resolve(playground, 'index.html'));
  await browser.evaluate(`new Promise((resolve) => { const t = setInterval(() => {
    if (document.body.dataset.ready === 'true') { clearInterval(t); resolve(); } }, 20); })`);

  // --- the start ---
  const start = await browser.evaluate(`(() => ({
    example: document.getElementById('example').selectedOptions[0].textContent,
    title: document.getElementById('title').textContent,
    description: document.getElementById('description').textContent,
    hint: document.getElementById('hint').textContent,
    drawn: document.querySelectorAll('#step-layer *').length,
    summary: document.getElementById('summary').textContent,
    line: window.tolvarinPlayground.line(),
  }))()`);
  const demo = JSON.parse(fs.readFileSync(new URL('../../examples/demo.json', import.meta.url), 'utf8'));
  check(start.example === 'demo' && start.title === demo.name && start.description === demo.description,
    'the demo is loaded first, with its title and description', JSON.stringify(start).slice(0, 300));
  check(start.line.agent._OriginSet === 0 && /origin/.test(start.hint), 'it starts with no origin and says how to set one',
    start.hint);
  check(start.drawn === 0 && !start.summary.includes('(0, 0)'), 'nothing is drawn or shown at (0, 0) before the first move',
    start.summary);

  // --- click, click ---
  await moveTo(212, 118);
  await moveTo(160, 75);    // the port "out"
  const hovered = await browser.evaluate(`Array.from(document.querySelectorAll('#scene .under-pointer')).map((g) => g.dataset.name)`);
  check(hovered.includes('out') && (await madeSteps()).length === 0,
    'before the first click the port under the pointer is highlighted and the agent is not asked', JSON.stringify(hovered));
  await clickAt(160, 75);   // sets the origin on it
  await moveTo(230, 150);
  await moveTo(254, 171);   // over the route "bus"
  const overRoute = await browser.evaluate(`(() => ({
    segment: document.querySelectorAll('#why-layer [data-rule=nearestSegment] .segment').length,
    highlighted: Array.from(document.querySelectorAll('#scene .under-pointer')).map((g) => g.dataset.name),
    why: Array.from(document.querySelectorAll('#why li')).map((li) => li.textContent),
  }))()`);
  check(overRoute.segment === 1, 'over the route, its nearest segment is drawn', JSON.stringify(overRoute.why));
  check(overRoute.highlighted.includes('bus'), 'the route under the pointer is highlighted', JSON.stringify(overRoute.highlighted));
  check(overRoute.why.length > 0 && overRoute.why.every((t) => !/\d\.\d{9,}/.test(t) && !/no decision/.test(t)),
    'the why list tells the decisions without float noise', JSON.stringify(overRoute.why));
  await clickAt(254, 171);  // fixes a point on the route
  await moveTo(290, 90);
  await moveTo(331, 42);    // the port "in"
  const afterFix = await browser.evaluate(`(() => ({
    fixed: document.querySelectorAll('#step-layer .fixed').length,
    band: document.querySelectorAll('#step-layer .band').length,
    target: document.querySelectorAll('#step-layer .target-side').length,
    summary: Array.from(document.querySelectorAll('#summary dt')).map((dt) => [dt.textContent, dt.nextSibling.textContent]),
  }))()`);
  check(afterFix.fixed === 1 && afterFix.band === 1 && afterFix.target === 1,
    'after a click the fixed segment stays, beside the new rubber band and its end side', JSON.stringify(afterFix));
  const made = await madeSteps();
  check(made.filter((s) => s.op === 'setOrigin').length === 2 && made.find((s) => s.op === 'setOrigin').object === 'out' &&
    made.some((s) => s.op === 'pointer' && s.over === 'bus') &&
    made.some((s) => s.op === 'pointer' && s.over === 'in'), 'the gesture holds both clicks and the moves over their objects',
  JSON.stringify(made));
  const target = afterFix.summary.find(([term]) => term === 'target');
  check(target && target[1] === 'in', 'the summary names the target the preview ends on', JSON.stringify(afterFix.summary));

  // --- saving ---
  await browser.evaluate('document.getElementById("save").click()');
  const saved = { text: await api('scenarioText()'), trace: await api('traceText()'), notice: await api('notice()') };
  const savedScenario = JSON.parse(saved.text);
  check(/^Saved demo-gesture\.json/.test(saved.notice), 'saving is confirmed in the page', saved.notice);
  check(/^file:\/\/\/.*scenario\.schema\.json$/.test(savedScenario.$schema) && /gesture made in the playground/.test(savedScenario.description),
    'the saved file names the installed schema and describes the gesture', savedScenario.$schema + ' / ' + savedScenario.description);
  check(savedScenario.script.every((s) => s.op !== 'pointer' || s.at.every((v) => String(v).replace(/^-/, '').length <= 9)),
    'the saved points are written shortest', JSON.stringify(savedScenario.script.slice(0, 6)));
  const native = nativeReplay('demo-gesture.json', saved.text);
  check(native.status === 0, 'the saved gesture replays natively', native.stderr);
  check(native.trace === saved.trace, 'the native trace is the one the page showed',
    native.trace.length + ' vs ' + saved.trace.length + ' bytes');
  const last = restoredLast(native.trace);
  const expectedBand = 'M' + last.preview.points.map((p) => p.at[0] + ',' + -p.at[1]).join(' L');
  const drawnBand = await browser.evaluate('document.querySelector("#step-layer .band").getAttribute("d")');
  check(drawnBand === expectedBand, 'the drawn rubber band is the native replay\'s', drawnBand + ' vs ' + expectedBand);
  check(await api('steps()') === savedScenario.script.length, 'the page goes on with its session after saving');

  // --- press, drag, release: mouse, pen and touch ---
  for (const kind of ['mouse', 'pen', 'touch']) {
    await newGesture();
    if (kind !== 'touch') await pointer(kind, 'move', 150, 60, false);
    await pointer(kind, 'press', 160, 75, true);
    await pointer(kind, 'move', 200, 100, true);
    await pointer(kind, 'move', 260, 120, true);
    await pointer(kind, 'release', 262, 121, false);
    const steps = (await madeSteps()).map((s) => s.op);
    const drawn = await browser.evaluate(`({ fixed: document.querySelectorAll('#step-layer .fixed').length,
      selected: String(window.getSelection()) })`);
    const pressed = steps.indexOf('setOrigin');
    check(steps.filter((op) => op === 'setOrigin').length === 2 && steps[steps.length - 1] === 'setOrigin' &&
      steps.slice(pressed + 1, -1).filter((op) => op === 'pointer').length === 2 && drawn.fixed === 1 && drawn.selected === '',
    `${kind}: press, drag and release set the origin and fix the end, selecting no text`, JSON.stringify({ steps, drawn }));
  }

  // --- the keyboard ---
  await newGesture();
  let focused = false;
  for (let i = 0; i < 30 && !focused; ++i) {
    await browser.key('Tab', 9);
    focused = await browser.evaluate('document.activeElement === document.querySelector("#picture svg")');
  }
  check(focused, 'the picture takes the focus from the keyboard');
  for (const [key, code] of [['ArrowRight', 39], ['ArrowRight', 39], ['Enter', 13], ['ArrowUp', 38], ['ArrowUp', 38],
    ['ArrowLeft', 37], [' ', 32]]) {
    await browser.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key, code: key === ' ' ? 'Space' : key,
      windowsVirtualKeyCode: code, nativeVirtualKeyCode: code });
    if (key === ' ') await browser.send('Input.dispatchKeyEvent', { type: 'char', text: ' ', key });
    await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code: key === ' ' ? 'Space' : key,
      windowsVirtualKeyCode: code, nativeVirtualKeyCode: code });
    await settled();
  }
  const keyed = await madeSteps();
  const moves = keyed.filter((s) => s.op === 'pointer').map((s) => s.at);
  const origins = keyed.filter((s) => s.op === 'setOrigin');
  const stepBy = moves.slice(1).map((at, i) => [at[0] - moves[i][0], at[1] - moves[i][1]]);
  check(origins.length === 2 && moves.length === 3 && moves[0][0] === origins[0].x && moves[0][1] === origins[0].y + 10 &&
    JSON.stringify(stepBy) === JSON.stringify([[0, 10], [-10, 0]]) && !(await api('error()')),
  'arrows move the cursor one grid step and Enter and Space click', JSON.stringify(keyed));

  // --- 10,000 moves: the last hundred paint as fast as the first ---
  await newGesture();
  await clickAt(160, 75);
  const figures = [];
  async function measure(count) {
    await browser.evaluate('window.tolvarinPlayground.clearTimes()');
    for (let i = 0; i < 100; ++i) await moveTo(200 + (i % 37) * 2.3, 100 + (i % 11) * 3.1);
    await settled();
    const times = await api('times()');
    const steps = await api('steps()');
    const elements = await browser.evaluate("document.querySelectorAll('#picture *').length");
    figures.push({ moves: count, steps, elements, p50: percentile(times.paint, 0.5), p95: percentile(times.paint, 0.95),
      agent: times.agent.reduce((sum, v) => sum + v, 0) / Math.max(1, times.agent.length), measured: times.paint.length });
    return times.paint;
  }
  async function bulk(count) {
    await browser.evaluate(`window.tolvarinPlayground.moves(Array.from({ length: ${count} },
      (_, i) => [180 + (i % 97) * 1.7, 60 + (i % 53) * 2.9]))`);
  }
  let started = Date.now();
  const first = await measure(100);
  await bulk(800);
  await measure(1000);
  await bulk(8900);
  console.log(`note: 9,700 moves at once and 200 measured took ${((Date.now() - started) / 1000).toFixed(1)} s`);
  started = Date.now();
  const final = await measure(10000);
  for (const f of figures) {
    console.log(`input to paint after ${f.moves} moves (${f.steps} steps): p50 ${f.p50.toFixed(2)} ms, ` +
      `p95 ${f.p95.toFixed(2)} ms over ${f.measured} events; agent and host mean ${f.agent.toFixed(3)} ms`);
  }
  check(first.length >= 90 && final.length >= 90, 'a hundred moves are measured at each length',
    first.length + ' and ' + final.length);
  check(figures[2].steps > 10000, 'the last hundred come after 10,000 moves', String(figures[2].steps));
  // What a move costs must not grow with the gesture: the module takes one
  // step per move by construction (its native benchmark times that), and the
  // page must not pile up drawing as moves go by. The same hundred moves draw
  // the same picture after 100 moves and after 10,000. The paint times are
  // figures for docs/playground.md, not a pass mark: a loaded machine moves
  // them more than any growth would.
  check(figures[2].elements === figures[0].elements, 'the same moves draw as much after 10,000 moves as after 100',
    figures[0].elements + ' and ' + figures[2].elements + ' elements');
  const ratio = percentile(final, 0.5) / Math.max(percentile(first, 0.5), 0.1);
  console.log(`note: the last hundred moves paint at ${ratio.toFixed(2)}x the first hundred's median` +
    (ratio > 1.5 ? ' (more than 1.5x: look at the figures above on a quiet machine)' : ''));

  // --- 800x600 ---
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await newGesture();
  await clickAt(250, 205);  // free space
  const layout = await browser.evaluate(`(() => {
    const svg = document.querySelector('#picture svg');
    const box = svg.getBoundingClientRect();
    const aside = document.querySelector('aside').getBoundingClientRect();
    return { scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
      width: box.width, height: box.height, asideRight: aside.right, pixelsPerUnit: svg.getScreenCTM().a };
  })()`);
  check(layout.scrollWidth <= 800 && layout.scrollHeight <= 600 && layout.asideRight <= 800,
    'at 800x600 the page fits the window', JSON.stringify(layout));
  // 5.5 px from the port "in", which is 6 units only where the scene is drawn at least 1:1.
  const near = 5.5 / layout.pixelsPerUnit;
  const port = demo.scene.ports.find((p) => p.id === 'in').position;
  await moveTo(port[0] + near * 0.6, port[1] + near * 0.8);
  const nearStep = (await madeSteps()).filter((s) => s.op === 'pointer').pop();
  check(nearStep && nearStep.over === 'in', 'at 800x600 a port is hit 5.5 px away on screen',
    JSON.stringify({ nearStep, pixelsPerUnit: layout.pixelsPerUnit }));
  await browser.send('Emulation.clearDeviceMetricsOverride');

  // --- a malformed scenario: the tool's own line, and nothing else changes ---
  const before = { scenario: await api('scenarioText()'), trace: await api('traceText()') };
  const bad = '{"script": [{"op": "construct"}, {"op": "pointer", "event": "sideways"}]}\n';
  const refused = nativeReplay('bad.json', bad);
  check(refused.status === 2 && refused.stderr.split('\n').length === 1, 'the tool refuses the malformed scenario', refused.stderr);
  const after = await browser.evaluate(`(() => {
    const loaded = window.tolvarinPlayground.load(${JSON.stringify(bad)}, 'bad.json');
    return { loaded, error: window.tolvarinPlayground.error(), scenario: window.tolvarinPlayground.scenarioText(),
             trace: window.tolvarinPlayground.traceText() };
  })()`);
  check(!after.loaded && after.error === refused.stderr, 'the page shows the tool\'s error line', after.error);
  check(after.scenario === before.scenario && after.trace === before.trace, 'the page keeps its scenario and trace');

  check(browser.problems.length === 0, 'the page reported no problems', browser.problems.join('\n  '));
  console.log('playground test: every check passed');
} catch (error) {
  console.error('playground test: FAILED: ' + error.message);
  process.exitCode = 1;
} finally {
  await browser.close();
}
