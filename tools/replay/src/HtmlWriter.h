// The replay page: one self-contained HTML file (no network, no other files).
// It carries the scene's picture once, the trace as trace.jsonl holds it and
// where each step's pointer was; its script (the modules of page/) draws the step shown
// from those, so that the page grows with the steps, not with their square.
#pragma once

#include <string>
#include <string_view>

#include "Scenario.h"
#include "SvgWriter.h"
#include "Trace.h"

namespace replay {

std::string ReplayPage(Scenario const& scenario, Trace const& trace);

// The same page for a trace outlined as its steps went whose lines are
// already written as `jsonl` (trace.jsonl's text).
std::string ReplayPageOfText(Scenario const& scenario, TraceOutline const& outline, std::string const& jsonl);

// The page around its trace: `head` ends where the trace's array begins,
// `tail` starts after it, so that a writer can put the trace in between
// piece by piece (ScriptLines) without holding it.
struct PageParts {
  std::string head;
  std::string tail;
};
PageParts ReplayPageParts(Scenario const& scenario, TraceOutline const& outline);

// trace.jsonl's text, given in pieces cut anywhere, as the page's JSON array
// of lines, escaped for a script element as DumpForScript escapes.
class ScriptLines {
 public:
  void Add(std::string_view jsonl, std::string& page);
  void Close(std::string& page);  // the closing bracket, once all is added

 private:
  bool _opened = false;
  bool _newlinePending = false;
};

}  // namespace replay
