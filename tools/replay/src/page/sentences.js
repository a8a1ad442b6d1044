// The agent's decision records in words. Both pages say every reason
// through describe(): a sentence per rule from the table the build writes
// from the agent's own (decision-sentences.js, which defines
// TolvarinDecisionRules and comes before the page's script).
import { fmt, has, isObject, words } from './format.js';

/* global TolvarinDecisionRules */
// A sentence per rule, from the decision table the build writes beside
// this script (TolvarinDecisionRules, from agent/LinkAgentDecisions.def,
// whose opening says how a sentence reads). The keys a sentence names are
// told by it; the rest of the record is added after it, so a new field is
// shown, never lost.
let DECISIONS = typeof TolvarinDecisionRules === 'object' && TolvarinDecisionRules !== null ? TolvarinDecisionRules : {};

// A sentence as nodes: {text}, {value: ref}, {choice: ref, yes, no},
// {group: nodes}; a ref is {part: 'in' | 'out' | 'note', name}.
function parseSentence(source) {
  let i = 0;
  let refs = [];
  function ref(placeholder) {
    let dot = placeholder.indexOf('.');
    let r = dot < 0 ? { part: placeholder, name: '' }
      : { part: placeholder.slice(0, dot), name: placeholder.slice(dot + 1) };
    refs.push(r);
    return r;
  }
  function sequence(stop) {
    let nodes = [];
    let text = '';
    while (i < source.length && source.charAt(i) !== stop) {
      let c = source.charAt(i++);
      if (c !== '[' && c !== '{') { text += c; continue; }
      if (text) nodes.push({ text: text });
      text = '';
      if (c === '[') {
        nodes.push({ group: sequence(']') });
        i++;
        continue;
      }
      let start = i;
      while (i < source.length && source.charAt(i) !== '?' && source.charAt(i) !== '}') i++;
      let r = ref(source.slice(start, i));
      if (source.charAt(i) === '?') {
        i++;
        let yes = sequence('|');
        i++;
        nodes.push({ choice: r, yes: yes, no: sequence('}') });
      } else {
        nodes.push({ value: r });
      }
      i++;
    }
    if (text) nodes.push({ text: text });
    return nodes;
  }
  return { nodes: sequence(''), refs: refs };
}
let SENTENCES = {};
Object.keys(DECISIONS).forEach(function (rule) {
  if (isObject(DECISIONS[rule]) && typeof DECISIONS[rule].sentence === 'string') {
    SENTENCES[rule] = parseSentence(DECISIONS[rule].sentence);
  }
});

function lookUp(record, r) {
  if (r.part === 'note') return typeof record.note === 'string' && record.note !== '' ? record.note : undefined;
  let part = isObject(record[r.part]) ? record[r.part] : {};
  return has(part, r.name) ? part[r.name] : undefined;
}
function truthy(v) { return v === true || (typeof v === 'number' && v !== 0) || (typeof v === 'string' && v !== ''); }
// A value as its rule's table says it reads.
function tell(rule, r, v) {
  let entry = DECISIONS[rule];
  let kind = isObject(entry) && isObject(entry.keys) && isObject(entry.keys[r.part]) ? entry.keys[r.part][r.name] : undefined;
  if (kind === 'Text' && isObject(entry.words) && isObject(entry.words[r.part]) && has(entry.words[r.part][r.name], v)) {
    return entry.words[r.part][r.name][v];
  }
  if (kind === 'Number' || kind === 'Integer') return fmt(v);
  return words(v);
}
// The nodes in words, or null when a key they need is missing.
function render(rule, nodes, record) {
  let text = '';
  for (let n = 0; n < nodes.length; n++) {
    let node = nodes[n];
    if (has(node, 'text')) { text += node.text; continue; }
    if (has(node, 'group')) { let part = render(rule, node.group, record); if (part !== null) text += part; continue; }
    let r = has(node, 'value') ? node.value : node.choice;
    let v = lookUp(record, r);
    if (v === undefined) return null;
    if (has(node, 'value')) { text += tell(rule, r, v); continue; }
    let chosen = render(rule, truthy(v) ? node.yes : node.no, record);
    if (chosen === null) return null;
    text += chosen;
  }
  return text;
}

function pairs(object, skip) {
  return Object.keys(object).filter(function (k) { return !skip[k]; }).map(function (k) { return k + '=' + words(object[k]); });
}

// One record in plain words: a known rule by its own sentence, with every
// field the sentence did not name added generically; anything else as
// "rule: key=value ...". Never throws.
export function describe(record) {
  if (!isObject(record)) return { text: 'record: ' + JSON.stringify(record), generic: true };
  let rule = typeof record.rule === 'string' ? record.rule : 'record';
  let input = isObject(record.in) ? record.in : {};
  let output = isObject(record.out) ? record.out : {};
  let used = { in: {}, out: {}, note: false };
  let sentence = null;
  if (has(SENTENCES, rule)) {
    try { sentence = render(rule, SENTENCES[rule].nodes, record); } catch { sentence = null; }
    if (sentence !== null) {
      SENTENCES[rule].refs.forEach(function (r) {
        if (r.part === 'note') used.note = true;
        else if (r.part === 'in' || r.part === 'out') used[r.part][r.name] = true;
      });
    }
  }
  let rest = pairs(input, used.in);
  let outcome = pairs(output, used.out);
  let extra = Object.keys(record).filter(function (k) { return ['rule', 'in', 'out', 'note'].indexOf(k) < 0; })
    .map(function (k) { return k + '=' + words(record[k]); });
  let text;
  if (sentence === null) {
    text = rule + ': ' + rest.concat(extra).join(' ') + (outcome.length ? ' -> ' + outcome.join(' ') : '');
  } else {
    let others = rest.concat(outcome, extra);
    text = sentence + (others.length ? ' (' + others.join(', ') + ')' : '');
  }
  if (typeof record.note === 'string' && record.note !== '' && !used.note) text += ' - ' + record.note;
  return { text: text, generic: sentence === null, refused: output.snapped === false || output.snapped === 0 };
}
