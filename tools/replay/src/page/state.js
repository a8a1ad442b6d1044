// What a step did, in words: a line for the step list, the fields a reader
// looks at first, and the step's reasons.
import { fmt, fmtPoint, isObject, num, pointOf, previewPoints, words } from './format.js';
import { describe } from './sentences.js';

function pairs(object, skip) {
  return Object.keys(object).filter((k) => !skip[k]).map((k) => k + '=' + words(object[k]));
}

export function summary(line) {
  if (!isObject(line)) return '?';
  let agent = isObject(line.agent) ? line.agent : null;
  let args = isObject(line.args) ? line.args : {};
  if (line.exception) return 'threw: ' + line.exception;
  switch (line.op) {
    case 'construct': return agent ? 'agent made' : 'no agent';
    case 'destroy': return line.implicit ? 'agent destroyed at the end' : 'agent destroyed';
    case 'pointer': {
      let s = String(args.event) + (Array.isArray(args.at) ? ' ' + words(args.at.slice(0, 2)) : '');
      if (args.over !== undefined && args.over !== null) s += ' over ' + words(args.over);
      if (agent) s += ' -> ' + words(agent._CurrentPoint) + ' ' + words(agent._TargetSide);
      return s;
    }
    case 'setOrigin':
    case 'setOriginFromPath':
      return agent ? 'origin ' + words(agent._OriginPoint) + ' ' + words(agent._OriginSide) +
        (agent._OriginObject ? ' on ' + agent._OriginObject : '') : 'origin';
    case 'host': return pairs(args, {}).join(' ') || 'host unchanged';
    case 'setStraightRouteMode':
      return 'straight ' + args.straight + ', angled ' + args.angled + ', height snap ' + args.heightSnap;
    default:
      if (isObject(line.result)) return pairs(line.result, {}).join(' ');
      return line.note ? String(line.note) : '';
  }
}

// The object the link ends on: the agent's target once it has one; while
// it holds none, the object the step's precheck found under the pointer,
// which the preview ends on too.
export function targetOf(line) {
  const agent = isObject(line.agent) ? line.agent : {};
  if (agent._TargetObject !== undefined && agent._TargetObject !== null) return String(agent._TargetObject);
  if (isObject(line.preview) && line.preview.endObject) return String(line.preview.endObject);
  if (isObject(line.result) && line.result.targetAfterPrecheck) return String(line.result.targetAfterPrecheck);
  return null;
}

// The state a reader looks at first, as [term, value] pairs.
export function stateSummary(line, pointer) {
  if (!isObject(line)) return [];
  const agent = isObject(line.agent) ? line.agent : null;
  const at = (v) => { const p = pointOf(v); return p ? fmtPoint(p) : '-'; };
  const pairsOut = [['step', line.step + ' (' + line.op + ')']];
  pairsOut.push(['pointer', pointer ? at(pointer) : '-']);
  if (!agent) {
    pairsOut.push(['agent', 'none']);
    return pairsOut;
  }
  const origin = num(agent._OriginSet) !== 0;
  pairsOut.push(['origin', origin ? at(agent._OriginPoint) + ' ' + words(agent._OriginSide) : 'not set: click to set it']);
  // Before the band's first move the end is the field's initial (0, 0).
  pairsOut.push(['rubber-band end', origin && previewPoints(line).length > 1 ? at(agent._RubberBandEnd) : '-']);
  pairsOut.push(['end side', origin ? words(agent._TargetSide) : '-']);
  const target = targetOf(line);
  pairsOut.push(['target', target === null ? 'none' : target]);
  pairsOut.push(['height snap', num(agent._HorizontalSnap) ? words(agent._SnappingMode) + ' (-' + fmt(agent._LowerSnapTolerance) +
    ', +' + fmt(agent._UpperSnapTolerance) + ')' : 'off']);
  pairsOut.push(['routing', num(agent._StraightMode) ? 'straight' : num(agent._AngledMode) ? 'angled, ' + fmt(agent._RouteAngle) + '°'
    : 'orthogonal']);
  return pairsOut;
}

// The step's reasons, one item each: { text, className }.
export function whyItems(line) {
  const records = isObject(line) && Array.isArray(line.why) ? line.why : [];
  const items = records.map((record) => {
    const d = describe(record);
    return { text: d.text, className: d.generic ? 'generic' : (d.refused ? 'refused' : '') };
  });
  if (items.length === 0) items.push({ text: 'The agent recorded no decisions for this step.', className: 'none' });
  return items;
}

// Fills a list element with the step's reasons, reusing its items and
// touching only the texts that changed: the playground refills it as the
// pointer moves.
export function fillWhy(list, line) {
  const items = whyItems(line);
  while (list.children.length > items.length) list.removeChild(list.lastChild);
  items.forEach((item, i) => {
    let li = list.children[i];
    if (!li) {
      li = document.createElement('li');
      list.appendChild(li);
    }
    if (li.textContent !== item.text) li.textContent = item.text;
    if (li.className !== item.className) li.className = item.className;
  });
}
