// Checks the page's restore of each step on demand and its fixed segments
// against the plain forms they replace (every line restored from the one
// before, each fixed path taken whole): on random traces that change their
// lists at both ends, grow and shrink them, write them whole or not at all,
// visited in a random order; and on a trace of clicks and moves written by
// the tool. The playground's reading of a whole session (traceEnd: its last
// line, the segments fixed, the links made) against the same plain forms.
// No browser: node runs the page's modules.
//
//   node check-steps.mjs [<tolvarin-replay> <scratch directory>]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { drawable, restoreAll, traceSteps } from '../src/page/format.js';
import { fixedSegments, followedPath, nextFixed, segmentOf, traceEnd } from '../src/page/draw.js';

let failed = false;
function check(condition, what, detail) {
  if (!condition) {
    failed = true;
    console.error('FAILED: ' + what + (detail === undefined ? '' : ': ' + JSON.stringify(detail).slice(0, 600)));
  } else {
    console.log('ok: ' + what);
  }
}

// A small generator with a seed, so that a failure can be run again.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A trace whose lists change as the tool writes them, and in ways it does
// not (a head longer than the run it replaces, counts past the list's end,
// fractions, a whole list beside its changes).
function randomTrace(seed, n) {
  const r = random(seed);
  const pick = (k) => Math.floor(r() * k);
  const value = (list) => (list === 'points'
    ? { at: [pick(40) + 0.5, pick(30) - 0.25], direction: ['DirectionUp', 'DirectionLeft'][pick(2)] }
    : [pick(40) + 0.5, pick(30) - 0.25]);
  const items = (list, k) => Array.from({ length: k }, () => value(list));
  const lists = { points: [], orthoMode: [] };
  const lines = [];
  const ops = ['setOrigin', 'pointer', 'pointer', 'setOriginFromPath', 'construct', 'getPointsForOrthoMode'];
  for (let i = 0; i < n; i++) {
    const line = { step: i + 1, op: ops[pick(ops.length)],
      agent: { _OriginSet: pick(5) === 0 ? 0 : 1, _AngledMode: pick(12) === 0 ? 1 : 0 } };
    if (pick(25) === 0) {
      if (pick(2)) line.preview = null;
      lists.points = [];
      lists.orthoMode = [];
      lines.push(line);
      continue;
    }
    const preview = { type: 2, straightRouteMode: pick(15) === 0 ? 1 : 0 };
    for (const list of ['points', 'orthoMode']) {
      const old = lists[list];
      const way = pick(20);
      if (way === 0) { lists[list] = []; continue; } // not written: the next line keeps nothing
      if (way === 1 || old.length < 3) {
        lists[list] = old.concat(items(list, pick(4)));
        preview[list] = lists[list];
        continue;
      }
      if (way === 2) { preview[list] = 'none'; lists[list] = []; continue; }
      const from = pick(3) === 0 ? 0 : pick(Math.min(old.length, 4));
      const kept = way === 3 ? old.length + 5 : Math.max(0, old.length - from - pick(3));
      const head = items(list, way === 4 ? from + 2 : from);
      const added = items(list, pick(4) === 0 ? 0 : 1 + pick(2));
      const fraction = way === 5 ? 0.5 : 0;
      if (head.length) preview[list + 'Head'] = head;
      if (from || fraction) preview[list + 'KeptFrom'] = from + fraction;
      preview[list + 'Kept'] = kept;
      if (added.length) preview[list + 'Added'] = added;
      const f = Math.min(old.length, from + fraction);
      const k = Math.min(old.length - f, kept);
      lists[list] = head.concat(old.slice(f, f + k), added);
      if (way === 6) { preview[list] = lists[list].slice(0, 2); lists[list] = preview[list]; }
    }
    line.preview = preview;
    lines.push(line);
  }
  return lines;
}

// What the picture shows of fixed paths: each drawn segment and corner.
function marks(paths, into) {
  for (const points of paths) {
    for (let k = 0; k + 1 < points.length; k++) {
      const a = points[k];
      const b = points[k + 1];
      if (!drawable(a) || !drawable(b)) continue;
      into.add(a.x + ',' + a.y + ' ' + b.x + ',' + b.y);
      const c = points[k + 2];
      if (c && drawable(c)) into.add(a.x + ',' + a.y + ' ' + b.x + ',' + b.y + ' ' + c.x + ',' + c.y);
    }
  }
  return into;
}

// Whether two lists of fixed segments draw the same and name the same
// counts and ends, each either whole paths or what each adds.
function sameSegments(got, expected) {
  const a = got.map(segmentOf);
  const b = expected.map(segmentOf);
  return a.length === b.length && a.every((e, k) => e.count === b[k].count &&
    JSON.stringify(e.end) === JSON.stringify(b[k].end)) &&
    JSON.stringify([...marks(a.map((e) => e.points), new Set())].sort()) ===
    JSON.stringify([...marks(b.map((e) => e.points), new Set())].sort());
}

// The playground's session, read as it was before traceEnd: every line
// restored, every fixed path whole, a link made at each step `ends` picks.
function plainSession(reference, ends) {
  const links = [];
  let fixed = [];
  for (let i = 0; i < reference.length; ++i) {
    const previous = i > 0 ? reference[i - 1] : null;
    if (previous && ends(i)) {
      const path = followedPath(previous);
      const link = fixed.concat(path.length > 1 ? [path] : []);
      if (link.length) links.push(link);
    }
    fixed = nextFixed(fixed, reference[i], previous);
  }
  return { line: reference.length ? reference[reference.length - 1] : null, fixed, links };
}

function checkSession(lines, reference, what, ends) {
  const got = traceEnd(lines, ends);
  const expected = plainSession(reference, ends);
  check(JSON.stringify(got.line) === JSON.stringify(expected.line), what + ': the session\'s last line restores whole');
  check(sameSegments(got.fixed, expected.fixed), what + ': the session\'s fixed segments draw the whole paths',
    { got: got.fixed.length, expected: expected.fixed.length });
  check(got.links.length === expected.links.length && got.links.every((link, k) => sameSegments(link, expected.links[k])),
    what + ': the links made draw as before', { got: got.links.length, expected: expected.links.length });
  return got;
}

function checkTrace(lines, what, seed, every) {
  const reference = restoreAll(lines);
  const fixed = fixedSegments(lines);
  const steps = traceSteps(lines, fixed.visit);
  const r = random(seed);
  const order = Array.from({ length: lines.length }, (_, i) => i);
  const visits = order.concat(order.map(() => Math.floor(r() * lines.length)), order.slice().reverse());
  const wrong = visits.find((i) => JSON.stringify(steps.line(i)) !== JSON.stringify(reference[i]));
  check(wrong === undefined, what + ': every step restores as from the one before, in any order', wrong === undefined
    ? undefined : { step: wrong, got: steps.line(wrong).preview, expected: reference[wrong].preview });

  let whole = [];
  const parted = [];
  for (let i = 0; i < lines.length; i++) {
    whole = nextFixed(whole, reference[i], i > 0 ? reference[i - 1] : null);
    if (i % every !== 0 && i !== lines.length - 1) continue;
    const entries = fixed.at(i);
    const same = entries.length === whole.length && entries.every((e, k) => e.count === whole[k].length &&
      JSON.stringify(e.end) === JSON.stringify(whole[k][whole[k].length - 1]));
    const a = [...marks(whole, new Set())].sort();
    const b = [...marks(entries.map((e) => e.points), new Set())].sort();
    if (!same || JSON.stringify(a) !== JSON.stringify(b)) parted.push({ step: i, whole: whole.length, entries: entries.length });
  }
  check(parted.length === 0, what + ': the fixed segments draw what the whole paths would, named alike', parted.slice(0, 3));
  return { steps, fixed, reference };
}

for (const seed of [7, 1234, 99991]) {
  const lines = randomTrace(seed, 700);
  const { reference } = checkTrace(lines, 'random trace ' + seed, seed, 1);
  // Links made at steps of every kind, a construct among them.
  checkSession(lines, reference, 'random trace ' + seed, (i) => i % 9 === 0 || lines[i].op === 'construct');
  // The session cut anywhere, as a take-back reopens it.
  checkSession(lines.slice(0, 311), reference.slice(0, 311), 'random trace ' + seed + ' cut', () => false);
}

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const example = fs.readFileSync(path.join(root, 'examples/clicks-and-moves.expected.jsonl'), 'utf8');
checkTrace(example.trim().split('\n').map((t) => JSON.parse(t)), 'clicks and moves', 5, 1);

// A longer gesture as the tool writes it: its lists kept from step to step,
// and each fixed path drawn as what it adds.
const [tool, scratch] = process.argv.slice(2);
if (tool && scratch) {
  const script = [{ op: 'construct' }];
  for (let i = 0; i < 600; i++) {
    script.push(i % 2 ? { op: 'pointer', event: 'indication', at: [12 + 3.25 * i, 9 + (i % 13) * 2.5], over: null }
      : { op: 'setOrigin', x: 10.5 + 3.25 * i, y: 7.75 + (i % 17) * 1.5, viewMode: 0, firstPoint: i === 0 ? 1 : 0,
        object: null, add: 1 });
  }
  // Finished as the playground finishes a link, and a second one begun.
  script.push({ op: 'getLastPointOfRubberBand' }, { op: 'destroy' }, { op: 'construct' },
    { op: 'setOrigin', x: 3.5, y: -2.25, viewMode: 0, firstPoint: 1, object: null, add: 1 },
    { op: 'pointer', event: 'indication', at: [40.5, -9.75], over: null },
    { op: 'setOrigin', x: 40.5, y: -9.75, viewMode: 0, firstPoint: 0, object: null, add: 1 },
    { op: 'pointer', event: 'indication', at: [60.25, 13.5], over: null });
  fs.mkdirSync(scratch, { recursive: true });
  const scenario = path.join(scratch, 'clicks-600.json');
  fs.writeFileSync(scenario, JSON.stringify({ name: 'clicks and moves', host: { window: 'schematic' }, script }));
  const out = path.join(scratch, 'clicks-600');
  const run = spawnSync(tool, [scenario, '--out', out], { encoding: 'utf8' });
  check(run.status === 0, 'the tool replays 600 steps of clicks and moves', run.stderr);
  const lines = fs.readFileSync(path.join(out, 'trace.jsonl'), 'utf8').trim().split('\n').map((t) => JSON.parse(t));
  check(lines.some((l) => l.preview && l.preview.orthoModeKept > 100), 'the trace keeps its lists from step to step');
  const { fixed, reference } = checkTrace(lines, 'the tool\'s clicks and moves', 11, 37);
  const finished = lines.findIndex((l) => l.op === 'getLastPointOfRubberBand');
  const last = fixed.at(finished);
  const drawn = last.reduce((sum, e) => sum + e.points.length, 0);
  const paths = last.reduce((sum, e) => sum + e.count, 0);
  check(last.length > 250 && drawn * 20 < paths, 'its fixed paths are drawn as what each adds', { entries: last.length, drawn, paths });
  // The playground reads the session so: the link made keeps what each
  // segment adds, not each path whole, and the second link's fixed segment
  // is the session's.
  const session = checkSession(lines.slice(0, -1), reference.slice(0, -1), 'the tool\'s clicks and moves as a session',
    (i) => lines[i].op === 'destroy' && lines[i - 1].op === 'getLastPointOfRubberBand');
  const made = session.links.length === 1 ? session.links[0].map(segmentOf) : [];
  const madeDrawn = made.reduce((sum, e) => sum + e.points.length, 0);
  check(made.length > 250 && madeDrawn * 20 < made.reduce((sum, e) => sum + e.count, 0),
    'the link made is drawn as what each segment adds', { entries: made.length, drawn: madeDrawn });
  const second = session.fixed.map(segmentOf);
  check(second.length === 1 && second[0].end.x === 40.5 && second[0].end.y === -9.75,
    'the second link has one fixed segment, to its second origin', second);
}

if (failed) process.exitCode = 1;
else console.log('page steps: every check passed');
