// Opens the replay page of the built-in demo in headless Chromium and checks
// it as a user would: the slider and the arrow keys change the step shown,
// the picture's box stays where it is, the wheel zooms, a drag pans, fit
// restores, the pointer's coordinates and the object under it are shown, a
// step can be linked (#step=N), decision records are told in words and
// drawn, an expected trace is compared, and a long growing gesture loads and
// steps to its end; the page logs no error and asks for nothing over the
// network.
//
// It drives Chromium with chromium.mjs, so it needs nothing but node and the
// system Chromium.
//
//   node check-page.mjs <tolvarin-replay> <scratch directory>
//
// Exit status: 0 when every check passed, 1 on a failure, 77 (skipped) when
// there is no Chromium.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { SKIP, findChromium, openChromium } from './chromium.mjs';

const [tool, scratch] = process.argv.slice(2);
if (!tool || !scratch) {
  console.error('usage: node check-page.mjs <tolvarin-replay> <scratch directory>');
  process.exit(2);
}

if (!findChromium()) {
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
// Its own output of an earlier run, whatever the tool made of it since.
fs.rmSync(outDir, { recursive: true, force: true });
const run = spawnSync(tool, ['--out', outDir], { encoding: 'utf8' });
if (run.status !== 0) {
  console.error(run.stdout + run.stderr);
  console.error('browser test: FAILED: tolvarin-replay exited with ' + run.status);
  process.exit(1);
}
const page = path.join(outDir, 'index.html');
const demoTrace = fs.readFileSync(path.join(outDir, 'trace.jsonl'), 'utf8');

// The same page with decision records put into one step by hand: records of
// the shapes the agent writes (docs/decision-records.md), one with a field
// no version knows, a rule no version knows, and a record that is not one.
const WHY_STEP = 3; // the first pointer step of the demo
const records = [
  { rule: 'target', in: { viewMode: 1, x: 311, y: 127, holdsViewOffsets: false },
    out: { kind: 'diagram box: the position chooses the side', x: 310, y: 120, targetSide: 'DirectionUp' } },
  { rule: 'boxSide', in: { x: 11, y: 7, width: 30, height: 30, rising: 11, falling: 19, margin: 4, extra: 7 },
    out: { row: 'on or below both diagonals', side: 'DirectionDown', anchorX: 11, anchorY: 0, shortSide: false,
      snappedX: 10, snappedY: 0 } },
  { rule: 'heightSnap', in: { mode: 'SnapByDistance', originY: 75, dx: 50, guard: 1e-6, upperTolerance: 6,
    lowerTolerance: 4.5 }, out: { distance: 45, snapped: false, y: 120 }, note: 'outside the tolerance on its side' },
  { rule: 'nearestSegment', in: { x: 212, y: 118, points: 3 },
    out: { index: 2, footX: 212, footY: 110, distance: 8, x1: 150, y1: 110, x2: 250, y2: 110 } },
  { rule: 'gridSnap', in: { x: 212, y: 118, snapToGrid: true, space: 'active view' }, out: { x: 210, y: 120 } },
  { rule: 'futureRule', in: { alpha: 1, beta: [2, 3] }, out: { gamma: 'DirectionLeft' } },
  null,
];
const expectedWords = [
  'target: diagram box: the position chooses the side; (311, 127) to (310, 120), side Up, view mode 1',
  'pointer (11, 7) in the 30 by 30 box, diagonals at 11 and 19: on or below both diagonals: side Down, anchor (11, 0); ' +
    '4 kept from the corner; on the grid (10, 0) (extra=7)',
  'height snap by distance: |dy| 45 against +6 / -4.5 around height 75, dx 50 (guard 0.000001): not snapped - ' +
    'outside the tolerance on its side',
  'nearest segment 2 of a route of 3 points, (150, 110) to (250, 110): foot (212, 110), 8 from (212, 118)',
  'grid snap in the active view: (212, 118) to (210, 120)',
  'futureRule: alpha=1 beta=(2, 3) -> gamma=Left',
  'record: null',
];
// What the page says of the demo's own records for the same step.
const demoWords = [
  'position from the 2D indication at (212, 118), view offsets added (view mode 0)',
  'grid snap in the active view: (212, 118) to (210, 120)',
  "direction Right from the route's orientation at the origin port (1, 0)",
  'orthogonal sides by the port rule: origin Right, target Left, from (160, 75) to (210, 120); origin on an object',
  'height snap by distance: |dy| 45 against +6 / -6 around height 75, dx 50 (guard 0.000001): not snapped - ' +
    'outside the tolerance on its side',
];
const dataOpen = '<script type="application/json" id="trace-data">';
const html = fs.readFileSync(page, 'utf8');
const start = html.indexOf(dataOpen) + dataOpen.length;
const end = html.indexOf('</script>', start);
const lines = JSON.parse(html.slice(start, end));
lines[WHY_STEP].why = records;
const escaped = JSON.stringify(lines).replace(/</g, '\\u003c').replace(/>/g, '\\u003e').replace(/&/g, '\\u0026');
const whyPage = path.join(scratch, 'why.html');
fs.writeFileSync(whyPage, html.slice(0, start) + escaped + html.slice(end));

// An expected trace that parts from the replayed one in step 4's current point.
const parted = demoTrace.split('\n');
const line4 = JSON.parse(parted[3]);
line4.agent._CurrentPoint[0] = 211.5;
parted[3] = JSON.stringify(line4);
const partedTrace = path.join(scratch, 'parted.jsonl');
fs.writeFileSync(partedTrace, parted.join('\n'));

let browser;
const send = (method, params = {}) => browser.send(method, params);
const waitFor = (method) => browser.waitFor(method);

// --- the checks ---
async function evaluate(expression) {
  const reply = await send('Runtime.evaluate', { expression, returnByValue: true });
  if (reply.exceptionDetails) fail('evaluating ' + expression + ': ' + JSON.stringify(reply.exceptionDetails));
  return reply.result.value;
}

async function key(name, code) {
  const base = { key: name, code: name, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code };
  await send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
  await send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
}

async function mouse(type, x, y) {
  await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1,
    clickCount: 1 });
}

async function hover(x, y) {
  await send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y, button: 'none', buttons: 0 });
}

// A fresh load each time: from the same page, a URL that differs only in its
// #fragment would not load the page again.
async function open(url) {
  for (const next of ['about:blank', url]) {
    const loaded = waitFor('Page.loadEventFired');
    await send('Page.navigate', { url: next });
    await loaded;
  }
}

function check(condition, what, detail) {
  if (!condition) fail(what + (detail === undefined ? '' : ': ' + JSON.stringify(detail)));
  console.log('ok: ' + what);
}

// The step the page says it shows, and whether the picture and the URL agree.
async function shown() {
  return evaluate(`(() => ({
    step: Number(document.body.getAttribute('data-step')), slider: Number(document.getElementById('step-slider').value),
    drawn: Number(document.getElementById('step-layer').getAttribute('data-step')),
    label: document.getElementById('step-label').textContent, hash: location.hash,
    current: Array.from(document.querySelectorAll('#step-list li.current')).map((li) => Number(li.dataset.step)),
    sections: document.querySelectorAll('#state-body h2').length }))()`);
}

function expectStep(state, expected, what) {
  if (state.step !== expected || state.slider !== expected || state.drawn !== expected || state.sections === 0 ||
      state.current.length !== 1 || state.current[0] !== expected || state.hash !== '#step=' + (expected + 1)) {
    fail(what + ': expected step ' + expected + ' shown, got ' + JSON.stringify(state));
  }
  console.log('ok: ' + what + ' -> ' + state.label);
}

const viewBox = () => evaluate(`document.getElementById('scene-picture').getAttribute('viewBox').split(' ').map(Number)`);
const pictureBox = () => evaluate(`(() => { const r = document.getElementById('scene-picture').getBoundingClientRect();
  return [r.left, r.top, r.width, r.height]; })()`);

async function checkStepping() {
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

  // Every step, one after the other: the picture's box stays put.
  const first = await pictureBox();
  const moved = [];
  for (let i = 1; i <= last; i++) {
    await key('ArrowRight', 39);
    const now = await pictureBox();
    if (now.some((v, k) => Math.abs(v - first[k]) > 0.01)) moved.push({ step: i, box: now });
  }
  check(moved.length === 0 && first[2] > 200 && first[3] > 200, 'the picture keeps its box over every step',
    { first, moved });
  const list = await evaluate(`Array.from(document.querySelectorAll('#step-list li')).map((li) => li.textContent)`);
  check(list.length === last + 1 && list[2].startsWith('3 setOrigin: origin (160, 75) Right on out'),
    'the step list has a line per step', list.slice(0, 4));
  // The demo's last point, 132.73502691896257 in the trace, reads as the reasons write it.
  check(list.every((text) => !/\d\.\d{8,}/.test(text)) && list.some((text) => text.includes('132.735')),
    'the step list writes numbers in their short form', list.slice(9, 12));
  return last;
}

async function checkPicture() {
  const home = await viewBox();
  const r = await pictureBox();
  const cx = r[0] + r[2] / 2;
  const cy = r[1] + r[3] / 2;
  const markSize = () => evaluate(`Array.from(document.querySelectorAll('#step-layer circle')).map((c) => Number(c.getAttribute('r')))`);
  // The last step before the agent goes, with its rubber band and pointer.
  await key('End', 35);
  await key('ArrowLeft', 37);
  const marksBefore = await markSize();
  await send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: cx, y: cy, deltaX: 0, deltaY: -400 });
  const zoomed = await viewBox();
  check(zoomed[2] < home[2] * 0.8 && Math.abs(zoomed[2] / zoomed[3] - home[2] / home[3]) < 1e-6,
    'the wheel zooms in (the view box narrows, keeping its shape)', { home, zoomed });
  const marksAfter = await markSize();
  const ratio = zoomed[2] / home[2];
  check(marksBefore.length > 0 && marksAfter.length === marksBefore.length &&
    marksAfter.every((size, i) => Math.abs(size / marksBefore[i] - ratio) < 1e-6),
  'zoomed in, the marks keep their size on screen', { marksBefore, marksAfter, ratio });
  await mouse('mousePressed', cx, cy);
  await mouse('mouseMoved', cx + 60, cy + 30);
  await mouse('mouseReleased', cx + 60, cy + 30);
  const panned = await viewBox();
  check(panned[0] < zoomed[0] && panned[1] < zoomed[1] && panned[2] === zoomed[2], 'a drag pans the view', panned);
  await evaluate(`document.getElementById('fit').click()`);
  check(JSON.stringify(await viewBox()) === JSON.stringify(home), 'fit shows the whole scene again');
  await key('Home', 36);

  // The port "out" of the demo lies at (160, 75).
  const port = await evaluate(`(() => { const r = document.querySelector('[data-name="out"] rect').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`);
  await hover(port.x, port.y);
  const readout = await evaluate(`({ readout: document.getElementById('readout').textContent,
    tip: document.getElementById('tooltip').hidden ? null : document.getElementById('tooltip').textContent })`);
  const m = /^x (-?[\d.]+) {2}y (-?[\d.]+)$/.exec(readout.readout);
  check(m && Math.abs(Number(m[1]) - 160) < 2 && Math.abs(Number(m[2]) - 75) < 2,
    'the readout gives the coordinates under the pointer', readout.readout);
  check(readout.tip === 'out: port at (160, 75)', 'hovering an object names it', readout.tip);
  await key('ArrowRight', 39);
  const after = await evaluate(`(() => { const t = document.getElementById('tooltip');
    const under = document.elementFromPoint(${port.x}, ${port.y});
    const named = under && under.closest('[data-name]');
    return { hidden: t.hidden, text: t.textContent,
      now: named ? named.getAttribute('data-name') + ': ' + named.getAttribute('data-info') : null }; })()`);
  check(after.hidden || after.text === after.now, 'after a new step the tooltip tells only what is under the pointer', after);
  await key('ArrowLeft', 37);
  const colours = await evaluate(`(() => { const s = document.querySelectorAll('#legend .swatch');
    return Array.from(s).map((e) => e.parentNode.textContent + '=' + e.style.background); })()`);
  const colourOf = (name) => (colours.find((c) => c.startsWith(name + '=')) || '').split('=')[1];
  check(colourOf('pointer') && colourOf('pointer') !== colourOf('last rubber-band point'),
    'the pointer and the last rubber-band point differ in colour', colours);
}

const whyTexts = () => evaluate(`Array.from(document.querySelectorAll('#why-list li')).map((li) => li.textContent)`);
const overlayCounts = () => evaluate(`(() => { const n = (s) => document.querySelectorAll('#why-layer ' + s).length;
  return { diagonals: n('[data-rule="boxSide"] .diagonal'), corners: n('[data-rule="boxSide"] .corner'),
           anchor: n('[data-rule="boxSide"] .anchor'), band: n('[data-rule="heightSnap"] .band'),
           foot: n('[data-rule="nearestSegment"] .foot'), segment: n('[data-rule="nearestSegment"] .segment'),
           snapped: n('[data-rule="gridSnap"] .snap-arrow'), anchored: n('[data-rule="target"] .snap-arrow') }; })()`);

async function checkDemoWhy() {
  await open('file://' + path.resolve(page) + '#step=' + (WHY_STEP + 1));
  expectStep(await shown(), WHY_STEP, '#step= opens the step it names');
  const why = await whyTexts();
  check(JSON.stringify(why) === JSON.stringify(demoWords), "the why panel tells the demo's records in words", why);
  await key('Home', 36);
  const none = await evaluate(`({ overlays: document.querySelectorAll('#why-layer *').length,
    why: document.querySelector('#why-list li').textContent })`);
  check(none.overlays === 0 && none.why === 'The agent recorded no decisions for this step.',
    'a step without records draws and says none', none);
  // The eighth step ends on the route: its nearest segment and foot are drawn.
  await open('file://' + path.resolve(page) + '#step=8');
  const onRoute = await overlayCounts();
  const segmentWords = (await whyTexts()).find((t) => t.startsWith('nearest segment'));
  check(onRoute.foot === 1 && onRoute.segment === 1 &&
    segmentWords === 'nearest segment 1 of a route of 3 points, (200, 170) to (300, 170): foot (250, 170), 0 from (250, 170)',
  'the step onto the route draws its nearest segment', { onRoute, segmentWords });
}

async function checkWhy() {
  await open('file://' + path.resolve(whyPage) + '#step=' + (WHY_STEP + 1));
  expectStep(await shown(), WHY_STEP, 'the page with hand-made records opens at their step');
  const why = await whyTexts();
  check(JSON.stringify(why) === JSON.stringify(expectedWords), 'the why panel tells each record in words', why);
  const generic = await evaluate(`document.querySelectorAll('#why-list li.generic').length`);
  check(generic === 2, 'only the unknown rule and the non-record are shown generically', generic);
  const overlays = await overlayCounts();
  check(JSON.stringify(overlays) === JSON.stringify({ diagonals: 2, corners: 4, anchor: 1, band: 1, foot: 1, segment: 1,
    snapped: 1, anchored: 1 }), 'the records are drawn over the picture', overlays);
  const placed = await evaluate(`(() => { const b = document.querySelector('#why-layer .band');
    return { band: [Number(b.getAttribute('y')), Number(b.getAttribute('height'))],
             rising: document.querySelector('#why-layer .diagonal').getAttribute('d') }; })()`);
  check(placed.band[0] === -81 && placed.band[1] === 10.5 && placed.rising === 'M300,-120 L330,-150',
    "the band spans the tolerances about the origin's height; the box stands where the target's pointer puts it", placed);
}

async function checkCompare() {
  await open('file://' + path.resolve(page) + '#step=2');
  expectStep(await shown(), 1, '#step=2 opens the second step');
  const { root } = await send('DOM.getDocument', {});
  const { nodeId } = await send('DOM.querySelector', { nodeId: root.nodeId, selector: '#expected-file' });
  async function compare(file) {
    await send('DOM.setFileInputFiles', { nodeId, files: [file] });
    for (let i = 0; i < 100; i++) {
      const status = await evaluate(`document.getElementById('compare-status').textContent`);
      if (status.includes(path.basename(file)) || status.startsWith('first divergence')) return status;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    fail('no comparison shown for ' + file);
  }
  const same = await compare(path.join(outDir, 'trace.jsonl'));
  check(same.endsWith('is the same as the replayed trace (' + demoTrace.trim().split('\n').length + ' steps)'),
    'the page finds its own trace the same', same);
  const status = await compare(partedTrace);
  check(status === 'first divergence at step 4 (pointer), field /agent/_CurrentPoint/0: expected 211.5, replayed 210',
    'the page names the first divergence', status);
  const marked = await evaluate(`({ diverged: Array.from(document.querySelectorAll('#step-list li.diverged')).map((li) => Number(li.dataset.step)),
    step: Number(document.body.getAttribute('data-step')), parted: document.querySelectorAll('#state-body tr.parted').length,
    expected: document.querySelectorAll('#step-layer .expected').length })`);
  check(JSON.stringify(marked) === JSON.stringify({ diverged: [3], step: 3, parted: 2, expected: 1 }),
    'the step list marks it, the page goes there and shows both values and the expected band', marked);
}

// Step 1 has no origin: nothing marks the (0, 0) the fields start at. At
// 800x600 the page fits, tooltips stay inside the picture, and the step
// list's lines are whole.
async function checkSmallWindow() {
  await send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
  await key('Home', 36);
  check(await evaluate(`document.querySelectorAll('#step-layer .rubber-band-end').length`) === 0,
    'before an origin no last rubber-band point is drawn');
  const layout = await evaluate(`(() => { const state = document.getElementById('state').getBoundingClientRect();
    const picture = document.getElementById('picture').getBoundingClientRect();
    return { width: document.documentElement.scrollWidth, stateRight: state.right, stateWidth: state.width,
      pictureWidth: picture.width, pictureHeight: picture.height,
      cut: Array.from(document.querySelectorAll('#step-list li')).filter((li) => li.scrollWidth > li.clientWidth).length }; })()`);
  check(layout.width <= 800 && layout.stateRight <= 800 && layout.stateWidth >= 200 && layout.cut === 0 &&
    layout.pictureWidth >= 280 && layout.pictureHeight >= 250,
    'at 800x600 the page fits and the step list shows whole lines', layout);
  // The tooltip of an object at the picture's right edge.
  await key('End', 35);
  const edge = await evaluate(`(() => { const p = document.getElementById('picture').getBoundingClientRect();
    let best = null;
    for (const mark of document.querySelectorAll('#scene-picture [data-name]')) {
      const r = mark.getBoundingClientRect();
      for (const [x, y] of [[r.right - 1, r.top + r.height / 2], [r.left + r.width / 2, r.bottom - 1]]) {
        if (x <= p.left || x >= p.right || y <= p.top || y >= p.bottom) continue;
        const under = document.elementFromPoint(x, y);
        if (!under || under.closest('[data-name]') !== mark) continue;
        const score = (x - p.left) / p.width + (y - p.top) / p.height;
        if (!best || score > best.score) best = { x, y, score };
      }
    }
    return best; })()`);
  await hover(edge.x, edge.y);
  const tip = await evaluate(`(() => { const p = document.getElementById('picture').getBoundingClientRect();
    const t = document.getElementById('tooltip'); const r = t.getBoundingClientRect();
    return { hidden: t.hidden, inside: r.left >= p.left && r.right <= p.right && r.top >= p.top && r.bottom <= p.bottom }; })()`);
  check(!tip.hidden && tip.inside, 'a tooltip at the picture\'s edge stays inside it', tip);
  await send('Emulation.clearDeviceMetricsOverride', {});
}

// A long gesture of clicks and moves, its lists growing at every step: the
// page loads it and steps to its end, restoring only the steps it shows.
// The times are printed, as figures.
const LARGE_STEPS = Number(process.env.TOLVARIN_PAGE_STEPS) || 6000;
async function checkLarge() {
  const script = [{ op: 'construct' }];
  for (let i = 0; i < LARGE_STEPS - 1; i++) {
    script.push(i % 2 ? { op: 'pointer', event: 'indication', at: [12 + 3.25 * i, 9 + (i % 13) * 2.5], over: null }
      : { op: 'setOrigin', x: 10.5 + 3.25 * i, y: 7.75 + (i % 17) * 1.5, viewMode: 0, firstPoint: i === 0 ? 1 : 0,
        object: null, add: 1 });
  }
  const scenario = path.join(scratch, 'clicks-large.json');
  fs.writeFileSync(scenario, JSON.stringify({ name: 'clicks and moves', host: { window: 'schematic' }, script }));
  const largeOut = path.join(scratch, 'clicks-large');
  fs.rmSync(largeOut, { recursive: true, force: true });
  const made = spawnSync(tool, [scenario, '--out', largeOut], { encoding: 'utf8' });
  if (made.status !== 0) fail('tolvarin-replay exited with ' + made.status + ' on ' + LARGE_STEPS + ' steps: ' + made.stderr);
  const lines = fs.readFileSync(path.join(largeOut, 'trace.jsonl'), 'utf8').trim().split('\n');
  const last = JSON.parse(lines[lines.length - 2]);
  const bytes = fs.statSync(path.join(largeOut, 'index.html')).size;

  const started = performance.now();
  await open('file://' + path.resolve(largeOut, 'index.html'));
  const loaded = performance.now() - started;
  expectStep(await shown(), 0, LARGE_STEPS + ' steps of clicks and moves opened');
  const ending = performance.now();
  await key('End', 35);
  await key('ArrowLeft', 37);
  const state = await shown();
  const stepped = performance.now() - ending;
  expectStep(state, lines.length - 2, 'stepped to the end of ' + LARGE_STEPS + ' steps');
  const drawn = await evaluate(`({ band: document.querySelectorAll('#step-layer circle[data-name^="rubber-band point"]').length,
    fixed: document.querySelectorAll('#step-layer .fixed').length,
    ortho: document.querySelector('#step-layer .ortho').getAttribute('data-info') })`);
  const clicks = script.filter((step) => step.op === 'setOrigin').length;
  check(drawn.band === last.preview.pointsKept + (last.preview.pointsHead || []).length +
    (last.preview.pointsAdded || []).length && drawn.fixed === clicks - 1 &&
    drawn.ortho === (last.preview.orthoModeKept + (last.preview.orthoModeHead || []).length +
      (last.preview.orthoModeAdded || []).length) + ' points',
  'its last step draws the whole band, the orthogonal-mode path and a fixed path per click', drawn);
  await key('Home', 36);
  expectStep(await shown(), 0, 'and back to its first step');
  // Its own trace, compared step by step.
  const { root } = await send('DOM.getDocument', {});
  const { nodeId } = await send('DOM.querySelector', { nodeId: root.nodeId, selector: '#expected-file' });
  const comparing = performance.now();
  await send('DOM.setFileInputFiles', { nodeId, files: [path.join(largeOut, 'trace.jsonl')] });
  let status = '';
  for (let i = 0; i < 500 && !status.includes('trace.jsonl'); i++) {
    await new Promise((resolve) => setTimeout(resolve, 20));
    status = await evaluate(`document.getElementById('compare-status').textContent`);
  }
  const compared = performance.now() - comparing;
  check(status.endsWith('is the same as the replayed trace (' + lines.length + ' steps)'),
    'its own trace compares the same', status);
  await send('HeapProfiler.collectGarbage');
  const heap = await send('Runtime.getHeapUsage');
  console.log('figure: ' + LARGE_STEPS + ' steps of clicks and moves (' + (bytes / 1048576).toFixed(1) + ' MB page): loaded in ' +
    (loaded / 1000).toFixed(2) + ' s, the last step shown in ' + (stepped / 1000).toFixed(2) + ' s, compared with its trace in ' + (compared / 1000).toFixed(2) +
    ' s, script heap ' +
    (heap.usedSize / 1048576).toFixed(0) + ' MB');
}

async function main() {
  browser = await openChromium();
  await send('DOM.enable', {});
  await open('file://' + path.resolve(page));

  await checkStepping();
  await checkPicture();
  await checkDemoWhy();
  await checkWhy();
  await checkCompare();
  await checkSmallWindow();
  await checkLarge();

  if (browser.problems.length > 0) fail('the page reported problems:\n  ' + browser.problems.join('\n  '));
  console.log('browser test: every check passed');
}

main().catch((error) => {
  if (!process.exitCode) console.error('browser test: FAILED: ' + error.message + (browser ? '\n' + browser.log() : ''));
  process.exitCode = 1;
}).finally(() => (browser ? browser.close() : undefined));
