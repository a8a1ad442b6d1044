// Values as the trace writes them, and as both pages show them.

// Beyond this a point is not drawn, as in scene.svg.
export const FAR = 1e12;

export function isObject(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
export function has(object, key) { return isObject(object) && Object.prototype.hasOwnProperty.call(object, key); }
export function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

// Numbers as the trace writes them: the non-finite ones are strings.
export function num(v) {
  if (typeof v === 'number') return v;
  if (v === 'NaN') return NaN;
  if (v === 'Infinity') return Infinity;
  if (v === '-Infinity') return -Infinity;
  return NaN;
}
export function finite(v) { return Number.isFinite(num(v)); }
export function pointOf(v) {
  if (Array.isArray(v) && v.length >= 2) return { x: num(v[0]), y: num(v[1]) };
  if (isObject(v) && has(v, 'x') && has(v, 'y')) return { x: num(v.x), y: num(v.y) };
  return null;
}
export function drawable(p) {
  return p !== null && Number.isFinite(p.x) && Number.isFinite(p.y) && Math.abs(p.x) <= FAR && Math.abs(p.y) <= FAR;
}

// The shortest text that reads back to the same single-precision float: the
// agent keeps its coordinates as floats, so 211.83999633789062 is 211.84.
export function floatText(value) {
  if (!Number.isFinite(value)) return String(value);
  const single = Math.fround(value);
  for (let digits = 1; digits <= 9; ++digits) {
    const shorter = Number(single.toPrecision(digits));
    if (Math.fround(shorter) === single) return String(shorter);
  }
  return String(single);
}

// The value a coordinate takes as the agent will read it, with the shortest
// text that gives it.
export function asFloat(value) { return Number(floatText(value)); }

export function fmt(v) {
  if (typeof v === 'string') return v;
  if (typeof v !== 'number') return JSON.stringify(v);
  if (!Number.isFinite(v) || Number.isInteger(v)) return String(v);
  if (Math.fround(v) === v) return floatText(v);
  return String(Number(v.toPrecision(7)));
}
export function fmtPoint(p) { return '(' + fmt(p.x) + ', ' + fmt(p.y) + ')'; }

// A value in words: a pair of numbers as a point, a direction without its prefix.
export function words(v) {
  if (Array.isArray(v) && v.length === 2 && v.every((x) => typeof x === 'number' || !Number.isNaN(num(x)) || x === 'NaN')) {
    return fmtPoint(pointOf(v));
  }
  if (typeof v === 'string') return v.indexOf('Direction') === 0 && v.length > 9 ? v.slice(9) : v;
  if (typeof v === 'boolean') return v ? 'yes' : 'no';
  if (typeof v === 'number') return fmt(v);
  // Lists and records with their numbers as fmt writes them, never a
  // double's seventeen digits.
  return JSON.stringify(v, (key, x) => (typeof x === 'number' && Number.isFinite(x) ? Number(fmt(x)) : x));
}

// --- the trace ---

// The lists a line may write as what changed since the line before.
const PART = /^(points|orthoMode)(Head|KeptFrom|Kept|Added)$/;
const LISTS = ['points', 'orthoMode'];

// What a line wrote of a list: its new first items, the run [start, end) it
// kept of the previous list (as slice takes them, clamped to `before`
// items), and what followed.
function changes(preview, name, before) {
  const list = (part) => (Array.isArray(preview[name + part]) ? preview[name + part] : []);
  const from = Math.max(0, Math.min(before, num(preview[name + 'KeptFrom']) || 0));
  const kept = Math.max(0, Math.min(before - from, num(preview[name + 'Kept']) || 0));
  return { head: list('Head'), start: Math.trunc(from), end: Math.trunc(from + kept), added: list('Added') };
}

// Whether a line writes `name` as changes: a whole list beside them wins.
function writesChanges(line, name) {
  if (!isObject(line) || !isObject(line.preview) || has(line.preview, name)) return false;
  return Object.keys(line.preview).some((key) => { const m = PART.exec(key); return m !== null && m[1] === name; });
}

// A line with its lists restored; `old(name)` gives the previous line's
// restored list (an array).
function restoreWith(line, old) {
  if (!isObject(line) || !isObject(line.preview)) return line;
  const lists = {};
  Object.keys(line.preview).forEach((key) => {
    const m = PART.exec(key);
    if (m && !lists[m[1]]) lists[m[1]] = true;
  });
  if (Object.keys(lists).length === 0) return line;
  const preview = {};
  Object.keys(line.preview).forEach((key) => {
    const m = PART.exec(key);
    if (!m) { preview[key] = line.preview[key]; return; }
    if (has(preview, m[1])) return;
    const before = old(m[1]);
    const c = changes(line.preview, m[1], before.length);
    preview[m[1]] = c.head.concat(before.slice(c.start, c.end), c.added);
  });
  const out = {};
  Object.keys(line).forEach((key) => { out[key] = key === 'preview' ? preview : line[key]; });
  return out;
}

// A line with the preview lists it wrote against the previous line's
// restored: a list's new first items ("...Head"), the run it kept of the
// previous list ("...Kept" items from "...KeptFrom"), then what followed
// ("...Added").
export function restore(line, previous) {
  const before = previous && isObject(previous.preview) ? previous.preview : {};
  return restoreWith(line, (name) => (Array.isArray(before[name]) ? before[name] : []));
}

export function restoreAll(lines) {
  const out = [];
  for (let i = 0; i < lines.length; i++) out.push(restore(lines[i], i > 0 ? out[i - 1] : null));
  return out;
}

// A list changed in place at both ends, each change costing what it writes
// (amortized): room is kept before the first item for new first items.
class Run {
  constructor(items) {
    this.buf = items.slice();
    this.lo = 0;
  }

  get length() { return this.buf.length - this.lo; }

  at(i) { return this.buf[this.lo + i]; }

  items() { return this.buf.slice(this.lo); }

  apply(c) {
    this.lo += c.start;
    this.buf.length = this.lo + (c.end - c.start);
    if (c.head.length > this.lo || this.lo > 2 * this.length + 64) {
      const kept = this.buf.slice(this.lo);
      const room = c.head.length + kept.length + 16;
      this.buf = new Array(room).fill(null).concat(kept);
      this.lo = room;
    }
    this.lo -= c.head.length;
    for (let i = 0; i < c.head.length; i++) this.buf[this.lo + i] = c.head[i];
    for (let i = 0; i < c.added.length; i++) this.buf.push(c.added[i]);
  }
}

// The steps of a trace, each restored when it is asked for: the page keeps
// the lines as written, a full copy of a list only where the changes since
// the last copy have come to its length (so the copies take no more than the
// trace), and one list in the making, which walks forward from the last step
// asked for or the copy before the step asked. Showing a step then costs its
// own lists' length, whatever the trace's. `visit(i, lists)` is called once
// per step while loading, with each list as it stands after step i (`run`:
// its length and at(k); null where the line holds none as an array) and,
// where the line wrote it as changes, what it kept (`changes`: head, the run
// [start, end) of the previous list, added).
export function traceSteps(lines, visit) {
  const n = lines.length;
  const state = {};
  LISTS.forEach((name) => {
    const delta = new Uint8Array(n);
    for (let i = 0; i < n; i++) delta[i] = writesChanges(lines[i], name) ? 1 : 0;
    state[name] = { delta, base: new Int32Array(n), copies: new Map(), cursor: null };
  });
  const making = {};
  LISTS.forEach((name) => { making[name] = { run: new Run([]), isList: false, since: 0, last: -1 }; });
  for (let i = 0; i < n; i++) {
    const now = {};
    LISTS.forEach((name) => {
      const s = state[name];
      const m = making[name];
      let c = null;
      if (s.delta[i]) {
        c = changes(lines[i].preview, name, m.run.length);
        m.run.apply(c);
        m.isList = true;
        m.since += c.head.length + c.added.length + 1;
        if (m.since >= m.run.length) {
          s.copies.set(i, m.run.items());
          m.since = 0;
          m.last = i;
        }
      } else {
        const whole = isObject(lines[i]) && isObject(lines[i].preview) ? lines[i].preview[name] : undefined;
        m.isList = Array.isArray(whole);
        m.run = new Run(m.isList ? whole : []);
        m.since = 0;
        m.last = i;
      }
      s.base[i] = m.last;
      now[name] = { run: m.isList ? m.run : null, changes: c };
    });
    if (visit) visit(i, now);
  }

  // The restored list of step i (an array; [] where it holds none).
  function listAt(name, i) {
    if (i < 0) return [];
    const s = state[name];
    if (!s.delta[i]) {
      const whole = isObject(lines[i]) && isObject(lines[i].preview) ? lines[i].preview[name] : undefined;
      return Array.isArray(whole) ? whole : [];
    }
    const from = s.base[i];
    if (!s.cursor || s.cursor.step < from || s.cursor.step > i) {
      s.cursor = { step: from, run: new Run(s.copies.has(from) ? s.copies.get(from) : listAt(name, from)) };
    }
    for (let k = s.cursor.step + 1; k <= i; k++) s.cursor.run.apply(changes(lines[k].preview, name, s.cursor.run.length));
    s.cursor.step = i;
    return s.cursor.run.items();
  }

  // The last few steps restored, for a page that draws and tells the same
  // step, and the one before it.
  const kept = [];
  function line(i) {
    const hit = kept.find((k) => k.i === i);
    if (hit) return hit.line;
    const restored = restoreWith(lines[i], (name) => listAt(name, i - 1));
    kept.unshift({ i, line: restored });
    if (kept.length > 3) kept.pop();
    return restored;
  }

  return { length: n, lines, line };
}

export function previewPoints(line) {
  const list = isObject(line) && isObject(line.preview) && Array.isArray(line.preview.points) ? line.preview.points : [];
  return list.map((p) => ({ at: pointOf(isObject(p) ? p.at : null), direction: isObject(p) ? p.direction : null }))
    .filter((p) => p.at !== null);
}
