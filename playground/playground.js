// The playground page: a scenario's scene, drawn by the replay player, and a
// gesture made with the mouse. Every change replays the scenario's opening
// steps and the gesture through the library in the WebAssembly module, so
// what the page shows is exactly what the native tool gives for the saved
// scenario.
'use strict';

(function () {
  const SVG = 'http://www.w3.org/2000/svg';
  const MAX_STEPS = 1000;  // the scenario format's limit
  const HIT_PORT = 6;      // how near a port or route the pointer must come, in scene units
  const HIT_ROUTE = 4;
  const DIRECTIONS = {
    DirectionLeft: [-1, 0], DirectionRight: [1, 0], DirectionUp: [0, 1], DirectionDown: [0, -1],
  };

  const page = {
    module: null,
    name: '',         // the scenario's file name, for errors and the saved file
    base: null,       // the scenario as loaded
    opening: [],      // its steps before its first pointer event
    gesture: [],      // the steps made here
    lines: [],        // the last replay's trace, one object per step
    traceText: '',    // the same, as the player wrote it
    milliseconds: [], // the last replay's time per pointer step
    viewBox: null,    // fixed when a scenario is loaded, so the picture holds still
    pointer: null,    // the last pointer position, in the agent's coordinates
    eventKind: 'indication',
    shapes: [],       // what the pointer can be over, in the agent's coordinates
    pending: null,
  };

  const $ = (id) => document.getElementById(id);

  function ShowError(text) {
    $('error').textContent = text;
    $('error').hidden = !text;
  }

  // --- the module ---------------------------------------------------------

  function Replay(text, source, flags) {
    const answer = page.module.ccall('tolvarin_replay', 'number', ['string', 'string', 'number'],
      [text, source, flags]);
    if (answer === 0) return { ok: false, error: source + ': error: out of memory' };
    const json = page.module.UTF8ToString(answer);
    page.module.ccall('tolvarin_free', null, ['number'], [answer]);
    return JSON.parse(json);
  }

  function ScenarioText(script) {
    const scenario = Object.assign({}, page.base, { script: script });
    return JSON.stringify(scenario, null, 2) + '\n';
  }

  // --- loading a scenario -------------------------------------------------

  function OpeningSteps(script) {
    const opening = [];
    for (const step of script) {
      if (step.op === 'pointer' || step.op === 'destroy') break;
      opening.push(step);
    }
    if (!opening.some((step) => step.op === 'construct')) opening.unshift({ op: 'construct' });
    return opening;
  }

  // Loads a scenario's text. A bad one shows the tool's own one-line error
  // and leaves the page as it was.
  function Load(text, name) {
    const checked = Replay(text, name, 0);
    if (!checked.ok) {
      ShowError(checked.error);
      return false;
    }
    const base = JSON.parse(text);
    const opening = OpeningSteps(base.script);
    const previous = { base: page.base, opening: page.opening };
    page.base = base;
    page.opening = opening;
    const drawn = Replay(ScenarioText(opening), name, 2);
    if (!drawn.ok) {
      Object.assign(page, previous);
      ShowError(drawn.error);
      return false;
    }
    ShowError('');
    page.name = name;
    page.gesture = [];
    page.pointer = null;
    page.eventKind = base.script.some((step) => step.op === 'pointer' && step.event === 'intersection')
      ? 'intersection' : 'indication';
    page.shapes = Shapes(base);
    DrawScene(drawn.svg);
    ReplayGesture();
    SyncControls(LastAgent());
    return true;
  }

  // --- the picture ------------------------------------------------------

  function DrawScene(svgText) {
    const holder = $('picture');
    holder.innerHTML = svgText.replace(/^<\?xml[^>]*>\s*/, '');
    const svg = holder.querySelector('svg');
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    // Room around the scene for the gesture, fixed for the scenario.
    const [x, y, w, h] = svg.getAttribute('viewBox').split(/\s+/).map(Number);
    const margin = Math.max(w, h) * 0.25;
    page.viewBox = [x - margin, y - margin, w + 2 * margin, h + 2 * margin];
    svg.setAttribute('viewBox', page.viewBox.join(' '));
    // The player's own rubber band belongs to the opening steps: the live one replaces it.
    for (const old of svg.querySelectorAll('#final-step, #legend')) old.remove();
    const live = document.createElementNS(SVG, 'g');
    live.setAttribute('id', 'live');
    svg.appendChild(live);
    svg.addEventListener('mousemove', OnMove);
    svg.addEventListener('click', OnClick);
  }

  // The agent's coordinates of a mouse position (the picture draws y upwards).
  function ScenePoint(event) {
    const svg = $('picture').querySelector('svg');
    const point = svg.createSVGPoint();
    point.x = event.clientX;
    point.y = event.clientY;
    const local = point.matrixTransform(svg.getScreenCTM().inverse());
    return [Round(local.x), Round(-local.y)];
  }

  function Round(value) { return Math.round(value * 100) / 100; }

  function Element(name, attributes, parent) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    parent.appendChild(element);
    return element;
  }

  function Arrow(at, direction, colour, parent, scale) {
    const unit = DIRECTIONS[direction];
    if (!unit) return;
    const length = 14 * scale;
    const x2 = at[0] + unit[0] * length;
    const y2 = at[1] + unit[1] * length;
    Element('line', { x1: at[0], y1: -at[1], x2: x2, y2: -y2, stroke: colour, 'stroke-width': 2 * scale }, parent);
    Element('circle', { cx: x2, cy: -y2, r: 2.5 * scale, fill: colour }, parent);
  }

  function DrawLive(line) {
    const live = document.querySelector('#live');
    if (!live) return;
    live.replaceChildren();
    const scale = page.viewBox[2] / 900;
    const preview = line && line.preview;
    if (preview && preview.points.length > 0) {
      if (preview.orthoMode && preview.orthoMode.length > 1 && !preview.straightRouteMode) {
        Element('polyline', { points: preview.orthoMode.map((p) => p[0] + ',' + -p[1]).join(' '), fill: 'none',
          stroke: '#7a8fb8', 'stroke-width': 1.2 * scale, 'stroke-dasharray': 4 * scale, class: 'ortho' }, live);
      }
      Element('polyline', { id: 'live-rubber-band', points: preview.points.map((p) => p.at[0] + ',' + -p.at[1]).join(' '),
        fill: 'none', stroke: '#1d4ed8', 'stroke-width': 2 * scale }, live);
      const first = preview.points[0];
      const last = preview.points[preview.points.length - 1];
      Arrow(first.at, first.direction, '#15803d', live, scale);
      if (preview.points.length > 1) Arrow(last.at, last.direction, '#b91c1c', live, scale);
      Element('circle', { id: 'live-end', cx: last.at[0], cy: -last.at[1], r: 4 * scale, fill: '#f97316',
        stroke: '#7c2d12', 'stroke-width': scale }, live);
    }
    if (page.pointer) {
      const [x, y] = page.pointer;
      const d = 5 * scale;
      Element('path', { id: 'live-pointer', d: `M${x - d},${-y} L${x + d},${-y} M${x},${-y - d} L${x},${-y + d}`,
        stroke: '#7c3aed', 'stroke-width': 1.5 * scale }, live);
    }
  }

  // --- what the pointer is over -------------------------------------------

  function SheetToView(host) {
    const sheet = (host && host.sheetToView) || {};
    const scale = sheet.scale || [1, 1];
    const offset = sheet.offset || [0, 0];
    return (p) => [p[0] * scale[0] + offset[0], p[1] * scale[1] + offset[1]];
  }

  // The path the scenario's own pointer steps use for an object, so that the
  // page picks as the scenario's host would; a path of that one object else.
  function PathsByLeaf(script) {
    const paths = new Map();
    for (const step of script) {
      const over = step.over;
      if (!Array.isArray(over) || over.length === 0) continue;
      const leaf = over[over.length - 1];
      if (!paths.has(leaf) || paths.get(leaf).length > over.length) paths.set(leaf, over);
    }
    return paths;
  }

  function Shapes(scenario) {
    const scene = scenario.scene || {};
    const toView = SheetToView(scenario.host);
    const paths = PathsByLeaf(scenario.script);
    const over = (id) => (paths.has(id) ? paths.get(id) : id);
    const shapes = [];
    for (const port of scene.ports || []) shapes.push({ id: port.id, over: over(port.id), near: port.position, rank: 0 });
    for (const route of scene.routes || []) {
      shapes.push({ id: route.id, over: over(route.id), polyline: route.points.map(toView), rank: 1 });
    }
    for (const component of scene.components || []) {
      if (component.symbol) shapes.push({ id: component.id, over: over(component.id), min: component.symbol.min,
        max: component.symbol.max, rank: 2 });
    }
    for (const occurrence of scene.occurrences || []) {
      const box = OccurrenceBox(occurrence);
      if (box) shapes.push({ id: occurrence.id, over: over(occurrence.id), min: box[0], max: box[1],
        rank: occurrence.kind === 'port' ? 0 : 2 });
    }
    return shapes.sort((a, b) => a.rank - b.rank);
  }

  function OccurrenceBox(occurrence) {
    if (occurrence.extent) return [occurrence.extent.min, occurrence.extent.max];
    if (!occurrence.box || !occurrence.size) return null;
    const placement = occurrence.placement || {};
    const origin = placement.origin || [0, 0];
    const scale = placement.scale || [1, 1];
    const a = origin;
    const b = [origin[0] + scale[0] * occurrence.size[0], origin[1] + scale[1] * occurrence.size[1]];
    return [[Math.min(a[0], b[0]), Math.min(a[1], b[1])], [Math.max(a[0], b[0]), Math.max(a[1], b[1])]];
  }

  function SegmentDistance(p, a, b) {
    const dx = b[0] - a[0];
    const dy = b[1] - a[1];
    const length = dx * dx + dy * dy;
    const t = length > 0 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length)) : 0;
    return Math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
  }

  function Hit(point) {
    for (const shape of page.shapes) {
      if (shape.near && Math.hypot(point[0] - shape.near[0], point[1] - shape.near[1]) <= HIT_PORT) return shape;
      if (shape.polyline) {
        for (let i = 1; i < shape.polyline.length; ++i) {
          if (SegmentDistance(point, shape.polyline[i - 1], shape.polyline[i]) <= HIT_ROUTE) return shape;
        }
      }
      if (shape.min && point[0] >= shape.min[0] && point[0] <= shape.max[0] && point[1] >= shape.min[1] &&
          point[1] <= shape.max[1]) return shape;
    }
    return null;
  }

  // --- the gesture --------------------------------------------------------

  function ViewPosition() {
    const host = page.base.host || {};
    return host.viewPosition || [0, 0];
  }

  function PointerStep(point, shape) {
    if (page.eventKind === 'intersection') {
      return { op: 'pointer', event: 'intersection', at: [point[0], point[1], 0], over: shape ? shape.over : null };
    }
    // An indication is read without the view position, which the agent adds.
    const view = ViewPosition();
    return { op: 'pointer', event: 'indication', at: [Round(point[0] - view[0]), Round(point[1] - view[1])],
      over: shape ? shape.over : null };
  }

  function LastAgent() {
    for (let i = page.lines.length - 1; i >= 0; --i) {
      if (page.lines[i].agent) return page.lines[i].agent;
    }
    return null;
  }

  // A click sets the origin, over an object when there is one; later clicks
  // fix the rubber band's moving end, as a link command does.
  function ClickStep(point, shape) {
    const agent = LastAgent();
    if (agent && agent._OriginSet && agent._RubberBandEnd) {
      const end = agent._RubberBandEnd;
      return { op: 'setOrigin', x: end[0], y: end[1], viewMode: agent._ViewMode, firstPoint: 0, object: null, add: 1 };
    }
    if (shape && Array.isArray(shape.over)) {
      return { op: 'setOriginFromPath', path: shape.over, positionFlag: 0, position: [0, 0], viewMode: 1 };
    }
    return { op: 'setOrigin', x: point[0], y: point[1], viewMode: 0, firstPoint: 0, object: shape ? shape.id : null,
      add: 1 };
  }

  function RouteModeStep() {
    const route = document.querySelector('input[name=route]:checked').value;
    const number = (id) => { const v = Number($(id).value); return Number.isFinite(v) ? v : 0; };
    return {
      op: 'setStraightRouteMode', straight: route === 'straight' ? 1 : 0, angled: route === 'angled' ? 1 : 0,
      angle: route === 'angled' ? Math.trunc(number('angle')) : 0, heightSnap: $('height-snap').checked ? 1 : 0,
      snappingMode: $('snapping-mode').value, upperTolerance: number('upper'), lowerTolerance: number('lower'),
    };
  }

  // The controls show the routing the scenario's opening steps left.
  function SyncControls(agent) {
    if (!agent) return;
    const route = agent._StraightMode ? 'straight' : agent._AngledMode ? 'angled' : 'orthogonal';
    document.querySelector(`input[name=route][value=${route}]`).checked = true;
    if (agent._AngledMode) $('angle').value = agent._RouteAngle;
    $('height-snap').checked = Boolean(agent._HorizontalSnap);
    if (agent._SnappingMode === 'SnapByAngle' || agent._SnappingMode === 'SnapByDistance') {
      $('snapping-mode').value = agent._SnappingMode;
    }
    $('upper').value = agent._UpperSnapTolerance;
    $('lower').value = agent._LowerSnapTolerance;
  }

  function Add(step) {
    if (page.opening.length + page.gesture.length >= MAX_STEPS) {
      ShowError(`a scenario holds at most ${MAX_STEPS} steps: save this one, or start a new gesture`);
      return;
    }
    page.gesture.push(step);
    ReplayGesture();
  }

  function ReplayGesture() {
    const answer = Replay(ScenarioText(page.opening.concat(page.gesture)), page.name, 0);
    if (!answer.ok) {
      ShowError(answer.error);
      page.gesture.pop();
      return;
    }
    page.traceText = answer.trace;
    page.lines = answer.trace.split('\n').filter((line) => line).map((line) => JSON.parse(line));
    page.milliseconds = answer.stepMilliseconds.filter((_, i) => page.lines[i] && page.lines[i].op === 'pointer');
    // The player destroys a live agent in an extra step; the state to show is the one before.
    const shown = page.lines.filter((line) => !line.implicit);
    const line = shown[shown.length - 1];
    DrawLive(line);
    Describe(line);
  }

  function OnMove(event) {
    const point = ScenePoint(event);
    if (page.pending) return;
    page.pending = requestAnimationFrame(() => {
      page.pending = null;
      page.pointer = point;
      const step = PointerStep(point, Hit(point));
      const last = page.gesture[page.gesture.length - 1];
      if (last && JSON.stringify(last) === JSON.stringify(step)) return;
      Add(step);
    });
  }

  function OnClick(event) {
    const point = ScenePoint(event);
    page.pointer = point;
    Add(ClickStep(point, Hit(point)));
  }

  // --- the side panel -----------------------------------------------------

  // The smallest step of the page's clock, which browsers coarsen.
  let timerResolution = null;
  function TimerResolution() {
    if (timerResolution !== null) return timerResolution;
    let smallest = Infinity;
    for (let i = 0; i < 50; ++i) {
      const start = performance.now();
      let next = performance.now();
      while (next === start) next = performance.now();
      smallest = Math.min(smallest, next - start);
    }
    timerResolution = smallest;
    return smallest;
  }

  function Percentile(sorted, fraction) {
    if (sorted.length === 0) return 0;
    return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
  }

  function Describe(line) {
    const summary = $('summary');
    summary.replaceChildren();
    const put = (term, value) => {
      const dt = document.createElement('dt');
      dt.textContent = term;
      const dd = document.createElement('dd');
      dd.textContent = value;
      summary.append(dt, dd);
    };
    if (!line) return;
    const agent = line.agent || {};
    const point = (p) => (p ? `(${p[0]}, ${p[1]})` : '-');
    put('step', `${line.step} (${line.op})`);
    put('pointer', page.pointer ? point(page.pointer) : '-');
    put('rubber-band end', point(agent._RubberBandEnd));
    put('origin side', agent._OriginSide || '-');
    put('end side', agent._TargetSide || '-');
    put('target', agent._TargetObject === undefined ? '-' : String(agent._TargetObject));
    put('height snap', agent._HorizontalSnap ? `${agent._SnappingMode} (${agent._LowerSnapTolerance}, ` +
      `${agent._UpperSnapTolerance})` : 'off');
    put('routing', agent._StraightMode ? 'straight' : agent._AngledMode ? `angled, ${agent._RouteAngle}°` : 'orthogonal');
    WhyList(line);
    const sorted = page.milliseconds.slice().sort((a, b) => a - b);
    const mean = sorted.reduce((sum, v) => sum + v, 0) / Math.max(1, sorted.length);
    const coarse = TimerResolution() > 0.005 ? ` This browser's clock ticks every ${TimerResolution().toFixed(3)} ms, ` +
      'so single events below that read 0; the mean over many events is still fair.' : '';
    $('cost').textContent = sorted.length === 0 ? 'no pointer event yet'
      : `${sorted.length} pointer events (the agent and the simulated host): median ` +
        `${Percentile(sorted, 0.5).toFixed(4)} ms, 99th percentile ${Percentile(sorted, 0.99).toFixed(4)} ms, ` +
        `mean ${mean.toFixed(4)} ms.${coarse}`;
    $('status').textContent = `${page.name}: ${page.opening.length} opening steps, ${page.gesture.length} made here`;
  }

  // The agent's own decision records when the trace has them; the fields
  // that decide otherwise.
  function WhyList(line) {
    const list = $('why');
    list.replaceChildren();
    const records = Array.isArray(line.why) ? line.why : [];
    for (const record of records) {
      const item = document.createElement('li');
      const part = (values) => Object.entries(values || {}).map(([k, v]) => `${k}=${JSON.stringify(v)}`).join(' ');
      item.textContent = `${record.rule}: ${part(record.in)} → ${part(record.out)}` +
        (record.note ? ` (${record.note})` : '');
      list.appendChild(item);
    }
    if (records.length === 0) {
      const item = document.createElement('li');
      item.textContent = 'this trace carries no decision records; the fields above are the agent\'s own';
      list.appendChild(item);
    }
  }

  // --- controls -----------------------------------------------------------

  function Save() {
    const text = ScenarioText(page.opening.concat(page.gesture));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    link.download = page.name.replace(/\.json$/, '') + '-gesture.json';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    return text;
  }

  function LoadExample(index) {
    const example = window.TOLVARIN_EXAMPLES[index];
    if (example) Load(example.text, example.name + '.json');
  }

  function Wire() {
    const select = $('example');
    window.TOLVARIN_EXAMPLES.forEach((example, index) => {
      const option = document.createElement('option');
      option.value = String(index);
      option.textContent = example.name;
      select.appendChild(option);
    });
    select.addEventListener('change', () => LoadExample(Number(select.value)));
    $('open').addEventListener('change', () => {
      const file = $('open').files[0];
      if (!file) return;
      file.text().then((text) => Load(text, file.name));
    });
    $('new-gesture').addEventListener('click', () => { page.gesture = []; page.pointer = null; ReplayGesture(); });
    $('save').addEventListener('click', Save);
    for (const input of document.querySelectorAll('#controls fieldset input, #controls fieldset select')) {
      input.addEventListener('change', () => Add(RouteModeStep()));
    }
    document.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox') return;
      if (event.key === 'h' || event.key === 'H') $('height-snap').click();
      else if (event.key === 's' || event.key === 'S') Save();
      else if (event.key === 'n' || event.key === 'N') $('new-gesture').click();
    });
  }

  // For tests and for the console.
  window.tolvarinPlayground = {
    load: Load,
    scenarioText: () => ScenarioText(page.opening.concat(page.gesture)),
    trace: () => page.lines,
    traceText: () => page.traceText,
    error: () => ($('error').hidden ? '' : $('error').textContent),
  };

  TolvarinModule().then((module) => {
    page.module = module;
    Wire();
    const hash = new URLSearchParams(location.hash.slice(1)).get('example');
    const index = Math.max(0, window.TOLVARIN_EXAMPLES.findIndex((example) => example.name === hash));
    select(index);
    function select(i) {
      $('example').value = String(i);
      LoadExample(i);
    }
    document.body.dataset.ready = 'true';
  });
})();
