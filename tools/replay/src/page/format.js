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

// A line with the preview lists it wrote against the previous line's
// restored: a list's new first items ("...Head"), the run it kept of the
// previous list ("...Kept" items from "...KeptFrom"), then what followed
// ("...Added").
export function restore(line, previous) {
  if (!isObject(line) || !isObject(line.preview)) return line;
  const before = previous && isObject(previous.preview) ? previous.preview : {};
  const part = /^(points|orthoMode)(Head|KeptFrom|Kept|Added)$/;
  const lists = {};
  Object.keys(line.preview).forEach((key) => {
    const m = part.exec(key);
    if (m && !lists[m[1]]) lists[m[1]] = true;
  });
  if (Object.keys(lists).length === 0) return line;
  const preview = {};
  Object.keys(line.preview).forEach((key) => {
    const m = part.exec(key);
    if (!m) { preview[key] = line.preview[key]; return; }
    if (has(preview, m[1])) return;
    const p = line.preview;
    const old = Array.isArray(before[m[1]]) ? before[m[1]] : [];
    const list = (name) => (Array.isArray(p[m[1] + name]) ? p[m[1] + name] : []);
    const from = Math.max(0, Math.min(old.length, num(p[m[1] + 'KeptFrom']) || 0));
    const kept = Math.max(0, Math.min(old.length - from, num(p[m[1] + 'Kept']) || 0));
    preview[m[1]] = list('Head').concat(old.slice(from, from + kept), list('Added'));
  });
  const out = {};
  Object.keys(line).forEach((key) => { out[key] = key === 'preview' ? preview : line[key]; });
  return out;
}

export function restoreAll(lines) {
  const out = [];
  for (let i = 0; i < lines.length; i++) out.push(restore(lines[i], i > 0 ? out[i - 1] : null));
  return out;
}

export function previewPoints(line) {
  const list = isObject(line) && isObject(line.preview) && Array.isArray(line.preview.points) ? line.preview.points : [];
  return list.map((p) => ({ at: pointOf(isObject(p) ? p.at : null), direction: isObject(p) ? p.direction : null }))
    .filter((p) => p.at !== null);
}
