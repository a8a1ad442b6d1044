#include "HtmlWriter.h"

#include "JsonText.h"
#include "SvgWriter.h"

namespace replay {
namespace {

constexpr char const* kStyle = R"css(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 16px; color: #222; background: #fafafa; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
p.description { margin: 0 0 12px 0; color: #555; max-width: 80em; }
#controls { display: flex; align-items: center; gap: 10px; margin-bottom: 10px; }
#step-slider { width: 420px; }
#step-label { font-weight: bold; }
#layout { display: flex; gap: 16px; align-items: flex-start; flex-wrap: wrap; }
#picture svg { background: #fff; border: 1px solid #ccc; max-width: 100%; height: auto; }
#state { min-width: 360px; max-width: 560px; font-size: 13px; }
#state h2 { font-size: 15px; margin: 12px 0 4px 0; }
#note { font-style: italic; color: #444; }
table { border-collapse: collapse; width: 100%; }
td { border-bottom: 1px solid #e4e4e4; padding: 2px 6px; vertical-align: top; font-family: monospace; }
td.name { color: #555; white-space: nowrap; }
tr.changed td { background: #fff3c4; }
pre { background: #fff; border: 1px solid #e4e4e4; padding: 6px; white-space: pre-wrap; word-break: break-all; margin: 0; }
.error { color: #b00020; font-weight: bold; }
kbd { border: 1px solid #bbb; border-radius: 3px; padding: 0 4px; background: #fff; }
)css";

constexpr char const* kScript = R"js(
(function () {
  'use strict';
  var trace = JSON.parse(document.getElementById('trace-data').textContent);
  var slider = document.getElementById('step-slider');
  var label = document.getElementById('step-label');
  var groups = document.querySelectorAll('#picture .step');
  var current = -1;

  function text(value) {
    return typeof value === 'string' ? value : JSON.stringify(value);
  }

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  function row(table, name, value, changed) {
    var tr = document.createElement('tr');
    if (changed) tr.className = 'changed';
    var a = document.createElement('td');
    a.className = 'name';
    a.textContent = name;
    var b = document.createElement('td');
    b.textContent = text(value);
    tr.appendChild(a);
    tr.appendChild(b);
    table.appendChild(tr);
  }

  function section(container, title, value) {
    var h = document.createElement('h2');
    h.textContent = title;
    container.appendChild(h);
    var pre = document.createElement('pre');
    pre.textContent = JSON.stringify(value, null, 1);
    container.appendChild(pre);
  }

  function renderState(index) {
    var step = trace[index];
    var before = index > 0 ? trace[index - 1] : null;
    var container = document.getElementById('state-body');
    clear(container);
    document.getElementById('note').textContent = step.note || '';
    if (step.exception) {
      var p = document.createElement('p');
      p.className = 'error';
      p.textContent = 'exception: ' + step.exception;
      container.appendChild(p);
    }
    section(container, 'call: ' + step.op, step.args);
    if (step.result !== undefined) section(container, 'result', step.result);
    var h = document.createElement('h2');
    h.textContent = 'agent fields';
    container.appendChild(h);
    if (!step.agent) {
      var none = document.createElement('p');
      none.textContent = 'no agent';
      container.appendChild(none);
    } else {
      var table = document.createElement('table');
      Object.keys(step.agent).forEach(function (name) {
        var old = before && before.agent ? before.agent[name] : undefined;
        row(table, name, step.agent[name], old !== undefined && text(old) !== text(step.agent[name]));
      });
      container.appendChild(table);
    }
    if (step.preview) section(container, 'preview', step.preview);
    if (step.autoRoute && step.autoRoute.length) section(container, 'auto-routing preview received', step.autoRoute);
    if (step.journal) section(container, 'host calls (' + step.journal.length + ')', step.journal);
  }

  function show(index) {
    if (trace.length === 0) return;
    index = Math.max(0, Math.min(trace.length - 1, index));
    if (index === current) return;
    current = index;
    for (var i = 0; i < groups.length; i++) {
      groups[i].setAttribute('display', Number(groups[i].getAttribute('data-step')) === index ? 'inline' : 'none');
    }
    slider.value = String(index);
    label.textContent = 'step ' + trace[index].step + ' of ' + trace.length + ': ' + trace[index].op;
    document.body.setAttribute('data-step', String(index));
    renderState(index);
  }

  slider.max = String(Math.max(0, trace.length - 1));
  slider.disabled = trace.length === 0;
  slider.addEventListener('input', function () { show(Number(slider.value)); });
  document.getElementById('previous').addEventListener('click', function () { show(current - 1); });
  document.getElementById('next').addEventListener('click', function () { show(current + 1); });
  document.addEventListener('keydown', function (event) {
    var moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 };
    if (event.key in moves) {
      show(current + moves[event.key]);
    } else if (event.key === 'Home') {
      show(0);
    } else if (event.key === 'End') {
      show(trace.length - 1);
    } else {
      return;
    }
    event.preventDefault();
  });
  if (trace.length === 0) label.textContent = 'the script has no steps';
  show(0);
})();
)js";

}  // namespace

std::string ReplayPage(Scenario const& scenario, Trace const& trace) {
  OrderedJson lines = OrderedJson::array();
  for (TraceStep const& step : trace.steps) lines.push_back(step.line);
  std::string const title = scenario.name.empty() ? "tolvarin-replay" : scenario.name;
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'\">\n";
  page += "<title>" + EscapeXml(title) + " - tolvarin-replay</title>\n<style>" + kStyle + "</style>\n</head>\n";
  page += "<body>\n<h1>" + EscapeXml(title) + "</h1>\n";
  if (!scenario.description.empty()) page += "<p class=\"description\">" + EscapeXml(scenario.description) + "</p>\n";
  page +=
      "<div id=\"controls\"><button id=\"previous\" type=\"button\">&#9664;</button>"
      "<input id=\"step-slider\" type=\"range\" min=\"0\" max=\"0\" step=\"1\" value=\"0\" aria-label=\"step\">"
      "<button id=\"next\" type=\"button\">&#9654;</button><span id=\"step-label\"></span>"
      "<span>(<kbd>&#8592;</kbd> <kbd>&#8594;</kbd> step, <kbd>Home</kbd> <kbd>End</kbd>)</span></div>\n";
  page += "<div id=\"layout\">\n<div id=\"picture\">\n" + SceneSvgWithSteps(scenario, trace) + "</div>\n";
  page += "<div id=\"state\"><p id=\"note\"></p><div id=\"state-body\"></div></div>\n</div>\n";
  page += "<script type=\"application/json\" id=\"trace-data\">" + DumpForScript(lines) + "</script>\n";
  page += std::string("<script>") + kScript + "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace replay
