// Opens the playground in headless Chromium and uses it as a person would,
// with real pointer and keyboard events: the demo starts with no origin and
// nothing drawn, a click-click gesture and a press-drag-release gesture
// (mouse, pen, touch) fix the points where they were made and draw the hints
// of the agent's decisions, the saved gesture replays natively to the very
// trace the page showed, and an editor's link tool is all there: Escape and
// a right click cancel, Backspace and Ctrl+Z take back, a click on a target
// or a double click finishes, the wheel, a pinch and the keys zoom, a middle
// drag or Space pans, Fit shows the whole scene. A copied link replays the
// gesture. The arrow keys and Enter make a gesture; at 800x600 the page fits
// and picks the scene point it picks at any size. 10,000 moves draw as much
// at the end as at the start, and the input-to-paint figures at 1x and 4x
// CPU throttling are printed. A malformed scenario or link gives the tool's
// own error line and changes nothing.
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

const browser = await openChromium({ timeoutMs: 280000 });
if (!browser) {
  console.log('SKIP: no Chromium');
  process.exit(SKIP);
}

const api = (expression) => browser.evaluate(`window.tolvarinPlayground.${expression}`);

// Two frames: the page makes at most one pointer step per frame; then the
// side panel, which follows the moves a few times a second, unless `panel`
// is false.
async function settled(panel = true) {
  await browser.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  if (panel) await browser.evaluate('window.tolvarinPlayground.panelShown()');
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
async function pointer(kind, type, x, y, down, panel = true) {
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
  await settled(panel);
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
const ops = async () => (await madeSteps()).map((s) => s.op);
const count = (selector) => browser.evaluate(`document.querySelectorAll(${JSON.stringify(selector)}).length`);

async function keyPress(key, code, modifiers = 0) {
  const base = { key, code: key.length === 1 ? 'Key' + key.toUpperCase() : key, windowsVirtualKeyCode: code,
    nativeVirtualKeyCode: code, modifiers };
  await browser.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
  await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  await settled();
}

async function mouseButton(button, x, y) {
  const c = await clientPoint(x, y);
  const buttons = { left: 1, right: 2, middle: 4 }[button];
  await browser.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: c.x, y: c.y, button, buttons, clickCount: 1 });
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: c.x, y: c.y, button, buttons: 0, clickCount: 1 });
  await settled();
}

// The native replay of the page's scenario is the trace the page shows.
async function replaysNatively(name, what) {
  const text = await api('scenarioText()');
  const shown = await api('traceText()');
  const native = nativeReplay(name, text);
  check(native.status === 0 && native.trace === shown, what + ' replays natively to the trace the page shows',
    native.stderr || native.trace.length + ' vs ' + shown.length + ' bytes');
}

function restoredLast(traceText) {
  let previous = null;
  let last = null;
  for (const text of traceText.split('\n').filter((l) => l)) {
    const line = JSON.parse(text);
    if (line.preview && line.preview.pointsKept !== undefined) {
      const from = line.preview.pointsKeptFrom || 0;
      const old = previous && previous.preview ? previous.preview.points : [];
      const kept = old.slice(from, from + line.preview.pointsKept);
      line.preview.points = (line.preview.pointsHead || []).concat(kept, line.preview.pointsAdded || []);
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
  const atOrigin = await browser.evaluate(`(() => ({
    end: document.querySelectorAll('#step-layer .rubber-band-end').length,
    summary: Array.from(document.querySelectorAll('#summary dt')).map((dt) => [dt.textContent, dt.nextSibling.textContent]),
  }))()`);
  const endShown = atOrigin.summary.find(([term]) => term === 'rubber-band end');
  check(atOrigin.end === 0 && endShown && endShown[1] === '-',
    'with the origin set and no move yet, no rubber-band end is drawn or shown', JSON.stringify(atOrigin));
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
    fixed: document.querySelectorAll('#fixed-layer .fixed').length,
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
    const drawn = await browser.evaluate(`({ fixed: document.querySelectorAll('#fixed-layer .fixed').length,
      selected: String(window.getSelection()) })`);
    const pressed = steps.indexOf('setOrigin');
    const lastMove = (await madeSteps()).filter((step) => step.op === 'pointer').pop();
    // A finger lifts where it last was: touchEnd has no point of its own.
    const released = kind === 'touch' ? [260, 120] : [262, 121];
    check(steps.filter((op) => op === 'setOrigin').length === 2 && steps[steps.length - 1] === 'setOrigin' &&
      steps.slice(pressed + 1, -1).filter((op) => op === 'pointer').length === (kind === 'touch' ? 2 : 3) &&
      drawn.fixed === 1 && drawn.selected === '' &&
      Math.abs(lastMove.at[0] - released[0]) < 0.02 && Math.abs(lastMove.at[1] - released[1]) < 0.02,
    `${kind}: press, drag and release set the origin and fix the point released, selecting no text`,
    JSON.stringify({ steps, drawn, lastMove }));
  }

  // --- taps and clicks fix the point where they were made ---
  for (const kind of ['touch', 'mouse']) {
    await newGesture();
    for (const [x, y] of [[160, 75], [230, 140], [290, 100]]) {
      await pointer(kind, 'press', x, y, true);
      await pointer(kind, 'release', x, y, false);
      await new Promise((resolve) => setTimeout(resolve, 450));  // not a double tap
    }
    const steps = await madeSteps();
    const fixes = steps.filter((step) => step.op === 'setOrigin').slice(1);
    const near = (a, b) => Math.abs(a - b) < 0.02;
    check(fixes.length === 2 && steps[0].object === 'out' && steps.some((step) => step.op === 'pointer' && near(step.at[0], 230) &&
      near(step.at[1], 140)) && fixes[1].x !== 0 && fixes[0].x !== fixes[1].x,
    `${kind}: a tap or a click with no move before it fixes the point tapped, not the last move's end`, JSON.stringify(steps));
  }

  // --- an editor's link tool: cancel, take back, finish ---
  await newGesture();
  await clickAt(160, 75);
  await clickAt(220, 130);
  await clickAt(250, 100);
  const beforeBack = { fixed: await count('#fixed-layer .fixed'), fixes: (await ops()).filter((op) => op === 'setOrigin').length };
  await keyPress('Backspace', 8);
  const afterBack = { fixed: await count('#fixed-layer .fixed'), fixes: (await ops()).filter((op) => op === 'setOrigin').length };
  check(beforeBack.fixed === 2 && afterBack.fixed === 1 && afterBack.fixes === beforeBack.fixes - 1,
    'Backspace takes back the last fixed point', JSON.stringify({ beforeBack, afterBack }));
  await replaysNatively('taken-back.json', 'the session without it');
  await keyPress('z', 90, 2);
  check(await count('#fixed-layer .fixed') === 0 && (await ops()).filter((op) => op === 'setOrigin').length === 1,
    'Ctrl+Z takes back the one before');
  await keyPress('Escape', 27);
  const cancelled = { steps: await ops(), line: await api('line()'), notice: await api('notice()'),
    drawn: await count('#step-layer .band') };
  check(cancelled.line.agent._OriginSet === 0 && cancelled.steps.slice(-3).join() === 'destroy,construct,setStraightRouteMode' &&
    /cancelled/.test(cancelled.notice) && cancelled.drawn === 0,
  'Escape cancels the link: the agent destroyed, a new one ready', JSON.stringify(cancelled).slice(0, 400));
  await clickAt(160, 75);
  await moveTo(230, 140);
  await mouseButton('right', 230, 140);
  check((await api('line()')).agent._OriginSet === 0 && (await ops()).slice(-3)[0] === 'destroy', 'a right click cancels the link');
  await clickAt(160, 75);
  await moveTo(250, 130);
  await moveTo(329, 43);
  await clickAt(329, 43);   // on the port "in"
  const finished = { made: await api('made()'), drawn: await count('#fixed-layer .made'), notice: await api('notice()'),
    steps: await ops(), line: await api('line()') };
  check(finished.made === 1 && finished.drawn >= 1 && /Link 1 made.* on in/.test(finished.notice) &&
    finished.steps.join().includes('getLastPointOfRubberBand,destroy,construct') && finished.line.agent._OriginSet === 0,
  'a click on a target port finishes the link, shows it made and starts the next', JSON.stringify(finished).slice(0, 400));
  await clickAt(200, 200);
  await moveTo(260, 215);
  await clickAt(260, 215);
  await clickAt(260, 215);  // the second click of a double click
  check(await api('made()') === 2 && (await api('line()')).agent._OriginSet === 0, 'a double click finishes the link');
  await replaysNatively('links.json', 'the links made, taken back and cancelled');

  // --- zoom, pan, fit ---
  const home = await api('view()');
  const scenePointAt = async (x, y) => browser.evaluate(`(() => { const svg = document.querySelector('#picture svg');
    const p = svg.createSVGPoint(); p.x = ${x}; p.y = ${y}; const q = p.matrixTransform(svg.getScreenCTM().inverse());
    return [q.x, q.y]; })()`);
  // Whole pixels: Chromium places a wheel event on one.
  const wheelAt = await clientPoint(250, 150).then((c) => ({ x: Math.round(c.x), y: Math.round(c.y) }));
  const underBefore = await scenePointAt(wheelAt.x, wheelAt.y);
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: wheelAt.x, y: wheelAt.y, deltaX: 0, deltaY: -300 });
  await settled();
  const zoomed = await api('view()');
  const underAfter = await scenePointAt(wheelAt.x, wheelAt.y);
  check(zoomed.w < home.w * 0.8 && Math.hypot(underAfter[0] - underBefore[0], underAfter[1] - underBefore[1]) < 0.01,
    'the wheel zooms in about the point under the pointer', JSON.stringify({ home, zoomed, underBefore, underAfter }));
  const stepsBeforePan = await api('steps()');
  const from = await clientPoint(250, 150);
  await browser.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: from.x, y: from.y, button: 'middle', buttons: 4, clickCount: 1 });
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: from.x + 40, y: from.y + 25, button: 'middle', buttons: 4 });
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: from.x + 40, y: from.y + 25, button: 'middle', buttons: 0, clickCount: 1 });
  await settled();
  const panned = await api('view()');
  check(panned.x < zoomed.x && panned.y < zoomed.y && panned.w === zoomed.w && await api('steps()') === stepsBeforePan,
    'a middle drag pans and makes no step', JSON.stringify({ zoomed, panned }));
  await browser.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: ' ', code: 'Space', windowsVirtualKeyCode: 32 });
  await browser.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: from.x, y: from.y, button: 'left', buttons: 1, clickCount: 1 });
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: from.x - 30, y: from.y, button: 'left', buttons: 1 });
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: from.x - 30, y: from.y, button: 'left', buttons: 0, clickCount: 1 });
  await browser.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ' ', code: 'Space', windowsVirtualKeyCode: 32 });
  await settled();
  const spaced = await api('view()');
  check(spaced.x > panned.x && await api('steps()') === stepsBeforePan, 'a drag with Space held pans and makes no step',
    JSON.stringify({ panned, spaced }));
  await keyPress('-', 189);
  const out = await api('view()');
  await keyPress('f', 70);
  const fitted = await api('view()');
  check(out.w > spaced.w && JSON.stringify(fitted) === JSON.stringify(home), '- zooms out and F fits the whole scene',
    JSON.stringify({ out, fitted, home }));
  const p1 = await clientPoint(200, 120);
  const p2 = await clientPoint(260, 160);
  await browser.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p1.x, y: p1.y, id: 1 }] });
  await browser.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p1.x, y: p1.y, id: 1 }, { x: p2.x, y: p2.y, id: 2 }] });
  await browser.send('Input.dispatchTouchEvent', { type: 'touchMove',
    touchPoints: [{ x: p1.x - 30, y: p1.y - 20, id: 1 }, { x: p2.x + 30, y: p2.y + 20, id: 2 }] });
  await browser.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await settled();
  const pinched = await api('view()');
  check(pinched.w < home.w * 0.9 && await api('steps()') === stepsBeforePan, 'two fingers pinch to zoom, making no step',
    JSON.stringify({ home, pinched }));
  await keyPress('f', 70);

  // --- what the picture shows ---
  await newGesture();
  await clickAt(160, 75);
  await moveTo(230, 140);
  const shown = await browser.evaluate(`(() => {
    const svg = document.querySelector('#picture svg');
    const order = Array.from(svg.children).map((g) => g.id);
    const ortho = svg.querySelector('#step-layer .ortho');
    const band = svg.querySelector('#step-layer .band');
    return { order, labels: Array.from(svg.querySelectorAll('#label-layer text')).map((t) => t.textContent),
      orthoDashed: ortho ? ortho.hasAttribute('stroke-dasharray') : null, bandDashed: band ? band.hasAttribute('stroke-dasharray') : null,
      zone: svg.querySelectorAll('#step-layer .pick-zone').length, box: svg.getBoundingClientRect().toJSON() };
  })()`);
  check(shown.order.indexOf('label-layer') > shown.order.indexOf('step-layer') &&
    shown.order.indexOf('label-layer') > shown.order.indexOf('why-layer') && shown.labels.includes('bus') && shown.labels.includes('out'),
  'the labels lie above the hints', JSON.stringify(shown.order));
  check(shown.orthoDashed === false && shown.bandDashed === true, 'in orthogonal mode the path the link follows is the strong line');
  check(shown.zone === 1, 'the pick zone is drawn at the pointer');
  await browser.evaluate('document.getElementById("save").click()');
  const boxAfterNotice = await browser.evaluate("document.querySelector('#picture svg').getBoundingClientRect().toJSON()");
  check(await api('notice()') !== '' && JSON.stringify(boxAfterNotice) === JSON.stringify(shown.box),
    'a message lies over the picture without moving it', JSON.stringify({ before: shown.box, after: boxAfterNotice }));
  // A release outside the picture fixes a point of the scene shown.
  const inside = await clientPoint(230, 140);
  await browser.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: inside.x, y: inside.y, button: 'left', buttons: 1, clickCount: 1 });
  await settled();
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 5, y: 5, button: 'left', buttons: 1 });
  await settled();
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: 5, y: 5, button: 'left', buttons: 0, clickCount: 1 });
  await settled();
  const view = await api('view()');
  const fix = (await madeSteps()).filter((step) => step.op === 'setOrigin').pop();
  check(fix.x >= view.x - 0.01 && fix.x <= view.x + view.w + 0.01 && -fix.y >= view.y - 0.01 && -fix.y <= view.y + view.h + 0.01,
    'a release outside the picture fixes a point of the scene shown', JSON.stringify({ fix, view }));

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
  await keyPress('n', 78);
  const stillFocused = await browser.evaluate('document.activeElement === document.querySelector("#picture svg")');
  await keyPress('ArrowRight', 39);
  check(stillFocused && (await madeSteps()).length === 0 && await browser.evaluate('document.activeElement.tagName') === 'svg',
    'N starts a new gesture and the picture keeps the focus');

  // --- 10,000 moves, at 1x and at 4x CPU throttling ---
  // A hundred real mouse moves at moves 1-100, 1,000-1,100 and 9,900-10,000,
  // the moves between made at once in the page, unthrottled. The figures
  // are printed for docs/playground.md, not held to a mark: a loaded
  // machine moves them more than any fault would. What is checked is that
  // the page does not pile up drawing as the gesture grows.
  const figures = [];
  async function measure(rate, from) {
    await browser.send('Emulation.setCPUThrottlingRate', { rate });
    await browser.evaluate('window.tolvarinPlayground.clearTimes()');
    for (let i = 0; i < 100; ++i) await pointer('mouse', 'move', 200 + (i % 37) * 2.3, 100 + (i % 11) * 3.1, false, false);
    await settled();
    await browser.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const times = await api('times()');
    const elements = await browser.evaluate("document.querySelectorAll('#picture *').length");
    // Drawn by the first frame after the input: the frame that drew it began
    // less than a frame's interval (at 60 Hz) after the input came.
    const first = times.frameWait.filter((wait) => wait < 1000 / 60 + 0.5).length;
    // The page's part: from the start of the frame that drew a move to its paint (the handler, the
    // module, the drawing and the paint), without the wait for the frame.
    const inFrame = times.paint.map((paint, i) => paint - times.frameWait[i]);
    figures.push({ rate, from, steps: await api('steps()'), elements, p50: percentile(times.paint, 0.5), first,
      p95: percentile(times.paint, 0.95), agent: times.agent.reduce((sum, v) => sum + v, 0) / Math.max(1, times.agent.length),
      frame: percentile(inFrame, 0.5), measured: times.paint.length });
  }
  async function bulk(moves) {
    await browser.evaluate(`window.tolvarinPlayground.moves(Array.from({ length: ${moves} },
      (_, i) => [180 + (i % 97) * 1.7, 60 + (i % 53) * 2.9]))`);
  }
  const started = Date.now();
  for (const rate of [1, 4]) {
    await newGesture();
    await clickAt(160, 75);
    await measure(rate, 1);
    await bulk(899);
    await measure(rate, 1000);
    await bulk(8800);
    await measure(rate, 9900);
  }
  console.log(`note: the runs of 10,000 moves took ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log('figure: | CPU | moves | input to paint p50 | p95 | drawn by the first frame | frame start to paint p50 | module mean |');
  console.log('figure: |---|---|---|---|---|---|---|');
  for (const f of figures) {
    console.log(`figure: | ${f.rate}x | ${f.from.toLocaleString('en')}-${(f.from + 99).toLocaleString('en')} | ` +
      `${f.p50.toFixed(1)} ms | ${f.p95.toFixed(1)} ms | ${f.first} of ${f.measured} | ${f.frame.toFixed(1)} ms | ` +
      `${f.agent.toFixed(2)} ms |`);
  }
  check(figures.every((f) => f.measured >= 90), 'a hundred moves are measured at each length',
    figures.map((f) => f.measured).join(', '));
  check(figures[2].steps > 10000 && figures[5].steps > 10000, 'the last hundred come after 10,000 moves',
    figures.map((f) => f.steps).join(', '));
  check(figures.every((f) => f.elements === figures[0].elements), 'the same moves draw as much after 10,000 moves as after 100',
    figures.map((f) => f.elements).join(', '));

  // --- 800x600: the layout, and the same pick at any size ---
  const port = demo.scene.ports.find((p) => p.id === 'in').position;
  const picks = [[port[0] + 3.3, port[1] + 4.4, 'in'], [port[0] + 3.9, port[1] + 5.2, null], [254, 176, 'bus']];
  async function picked() {
    const found = [];
    for (const [x, y] of picks) {
      await moveTo(x, y);
      found.push((await madeSteps()).filter((step) => step.op === 'pointer').pop().over);
    }
    return found.map((over) => (Array.isArray(over) ? over[over.length - 1] : over));
  }
  await newGesture();
  await clickAt(150, 200);
  const large = await picked();
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await newGesture();
  await clickAt(150, 200);
  const small = await picked();
  const expectedPicks = picks.map(([, , id]) => id);
  check(JSON.stringify(large) === JSON.stringify(expectedPicks) && JSON.stringify(small) === JSON.stringify(expectedPicks),
    'a scene point picks the same object at 1400x1000 and at 800x600 (a port or a route within 6 units)',
    JSON.stringify({ large, small }));
  const layout = await browser.evaluate(`(() => {
    const box = (s) => { const e = document.querySelector(s); const r = e.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, right: r.right, shown: getComputedStyle(e).display !== 'none' && r.height > 0 }; };
    return { scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
      aside: box('aside'), why: box('#why li'), keys: box('footer .keys') };
  })()`);
  check(layout.scrollWidth <= 800 && layout.scrollHeight <= 600 && layout.aside.right <= 800,
    'at 800x600 the page fits the window', JSON.stringify(layout));
  check(layout.why.shown && layout.why.top < 600 - 20 && layout.keys.shown && layout.keys.bottom <= 600,
    'at 800x600 the reasons and the keys line are in sight', JSON.stringify(layout));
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
  await moveTo(240, 150);
  await moveTo(245, 150);
  check(await api('error()') === '', 'the next good step clears the error');

  // A scenario of megabytes goes into the module whole.
  const manyMoves = Array.from({ length: 25000 }, (_, i) => ({ op: 'pointer', event: 'indication',
    at: [200 + (i % 97) * 1.25, 100 + (i % 53) * 1.5], over: null, note: 'one of many' }));
  const long = JSON.stringify(Object.assign({}, demo, { script: demo.script.slice(0, 3).concat(manyMoves) }));
  check(long.length > 2e6 && await browser.evaluate(`window.tolvarinPlayground.load(${JSON.stringify(long)}, 'long.json')`) === true &&
    await api('error()') === '', 'a scenario of 2 MB opens', (await api('error()')) || String(long.length));
  await browser.evaluate(`window.tolvarinPlayground.load(${JSON.stringify(JSON.stringify(demo))}, 'demo.json')`);

  // --- a link that carries the gesture ---
  await newGesture();
  await clickAt(160, 75);
  await clickAt(230, 150);
  await moveTo(262, 128);
  const carried = { trace: await api('traceText()'), steps: await api('steps()') };
  const url = await browser.evaluate('window.tolvarinPlayground.linkUrl()');
  await browser.evaluate('document.getElementById("copy-link").click()');
  await settled();
  check(/#scenario=[A-Za-z0-9_-]+$/.test(url) && /Link (copied|in the address bar)/.test(await api('notice()')),
    'Copy link puts the scenario, compressed, in the fragment', url.length + ' characters');
  async function openLink(link) {
    await browser.open('about:blank');
    await browser.open(link);
    await browser.evaluate(`new Promise((resolve) => { const t = setInterval(() => {
      if (document.body.dataset.ready === 'true') { clearInterval(t); resolve(); } }, 20); })`);
  }
  await openLink(url);
  check(await api('traceText()') === carried.trace && await api('steps()') === carried.steps && await api('error()') === '',
    'the link opens on the gesture, to the very trace', (await api('error()')) || String(await api('steps()')));
  const base = 'file://' + path.resolve(playground, 'index.html');
  const pack = (text) => browser.evaluate(`(async () => {
    const bytes = new TextEncoder().encode(${JSON.stringify(text)});
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    for (let i = 0; i < packed.length; i += 4096) binary += String.fromCharCode(...packed.subarray(i, i + 4096));
    return btoa(binary).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, '');
  })()`);

  // Two long links of clicks and moves, the first finished: opening the
  // link and taking a point back each read the whole session once, and
  // each fixed segment is drawn as what it adds to the one before, not as
  // the whole path it fixed (which made both quadratic in the clicks).
  const opening = demo.script.slice(0, 2);
  const clicks = (n, x0, y0) => Array.from({ length: n }, (_, i) => (i % 2
    ? { op: 'pointer', event: 'indication', at: [x0 + 1.25 * i, y0 + (i % 7) * 0.75], over: null }
    : { op: 'setOrigin', x: x0 + 1.25 * i, y: y0 + (i % 5) * 0.5, viewMode: 0, firstPoint: i === 0 ? 1 : 0, object: null,
      add: 1 }));
  const longLinks = JSON.stringify(Object.assign({}, demo, { script: opening.concat(clicks(1600, 20.5, 240.25),
    [{ op: 'getLastPointOfRubberBand' }, { op: 'destroy' }], opening, clicks(1200, 30.75, 260.5)) }));
  await openLink(base + '#scenario=' + await pack(longLinks));
  const drawnOf = (selector) => browser.evaluate(`Array.from(document.querySelectorAll(${JSON.stringify(selector)}))
    .reduce((sum, e) => ({ marks: sum.marks + 1, drawn: sum.drawn + (e.getAttribute('d').match(/[LM]/g) || []).length,
      points: sum.points + parseInt(e.getAttribute('data-info'), 10) }), { marks: 0, drawn: 0, points: 0 })`);
  const opened = { error: await api('error()'), steps: await api('steps()'), made: await api('made()'),
    links: await drawnOf('#fixed-layer .made'), fixed: await drawnOf('#fixed-layer .fixed') };
  check(opened.error === '' && opened.steps === 2 * opening.length + 2802 && opened.made === 1 &&
    opened.links.marks > 700 && opened.links.drawn * 20 < opened.links.points &&
    opened.fixed.marks > 500 && opened.fixed.drawn * 20 < opened.fixed.points,
  'a link of two long links opens, each fixed segment drawn as what it adds', JSON.stringify(opened));
  await keyPress('Backspace', 8);
  const takenBack = await drawnOf('#fixed-layer .fixed');
  check(takenBack.marks === opened.fixed.marks - 1 && takenBack.drawn * 20 < takenBack.points &&
    await api('steps()') === opened.steps - 2, 'Backspace takes back a point of the long link the same way',
  JSON.stringify(takenBack));
  await replaysNatively('long-links.json', 'the long links, a point taken back,');

  await openLink(base + '#scenario=not*base64');
  const garbled = await api('error()');
  check(/^tolvarin-replay: link\.json: error: /.test(garbled) && !garbled.includes('\n') && await api('line()') !== null,
    'a malformed link gets one error line, and the page opens the demo', garbled);
  const packedBad = await browser.evaluate(`(async () => {
    const bytes = new TextEncoder().encode(${JSON.stringify(bad)});
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    return btoa(String.fromCharCode(...packed)).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, '');
  })()`);
  await openLink(base + '#scenario=' + packedBad);
  const refusedLink = nativeReplay('link.json', bad);
  check(await api('error()') === refusedLink.stderr, 'a link to a malformed scenario gets the tool\'s own line',
    await api('error()') + ' vs ' + refusedLink.stderr);
  // Bounded as a file is: 17 MiB of spaces deflate to a short link.
  const packedLarge = await browser.evaluate(`(async () => {
    const stream = new Blob([new Uint8Array(17 << 20).fill(32)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    return btoa(String.fromCharCode(...packed)).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, '');
  })()`);
  await openLink(base + '#scenario=' + packedLarge);
  const tooLarge = nativeReplay('link.json', ' '.repeat(17 << 20));
  check(await api('error()') === tooLarge.stderr, 'a link to a scenario larger than a file may be gets the tool\'s own line',
    await api('error()') + ' vs ' + tooLarge.stderr);

  check(browser.problems.length === 0, 'the page reported no problems', browser.problems.join('\n  '));
  console.log('playground test: every check passed');
} catch (error) {
  console.error('playground test: FAILED: ' + error.message);
  process.exitCode = 1;
} finally {
  await browser.close();
}
