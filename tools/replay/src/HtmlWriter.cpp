/*
 * Builds the replay page as two strings around the trace: a head that ends just inside the
 * trace-data script element, and a tail that starts by closing it. ReplayPage writes the steps as
 * text lines for ReplayPageOfText, which gets both strings from ReplayPageParts and runs the lines
 * through ScriptLines in between. Whoever writes the page piecewise keeps the same order: head,
 * the Add calls, one Close, tail.
 */
#include "HtmlWriter.h"

#include "JsonText.h"
#include "PageAssets.h"
#include "SvgWriter.h"

namespace replay {
namespace {

// A step without a pointer becomes null instead of being left out, so later positions keep their
// index.
OrderedJson PageData(TraceOutline const& outline, double unit) {
  OrderedJson pointers = OrderedJson::array();
  for (std::optional<Point> const& pointer : outline.Pointers()) {
    pointers.push_back(pointer ? OrderedJson::array({Number(pointer->x), Number(pointer->y)}) : OrderedJson());
  }
  return {{"unit", Number(unit)}, {"pointers", pointers}};
}

constexpr char const* kControls =
    "<div id=\"controls\"><button id=\"previous\" type=\"button\" title=\"previous step\">&#9664;</button>"
    "<input id=\"step-slider\" type=\"range\" min=\"0\" max=\"0\" step=\"1\" value=\"0\" aria-label=\"step\">"
    "<button id=\"next\" type=\"button\" title=\"next step\">&#9654;</button><span id=\"step-label\"></span>"
    "<span class=\"keys\"><kbd>&#8592;</kbd> <kbd>&#8594;</kbd> step, <kbd>Home</kbd> <kbd>End</kbd>, "
    "<kbd>f</kbd> fit</span></div>\n";

constexpr char const* kPictureTools =
    "<div id=\"picture-tools\"><button id=\"fit\" type=\"button\" title=\"show the whole scene\">fit</button>"
    "<label><input id=\"show-why\" type=\"checkbox\" checked> why overlays</label>"
    "<span id=\"readout\"></span></div>\n";

constexpr char const* kState =
    "<div id=\"state\">\n<div id=\"compare-bar\"><label>compare with an expected trace "
    "<input id=\"expected-file\" type=\"file\" accept=\".jsonl,.json\"></label>"
    "<p id=\"compare-status\"></p></div>\n"
    "<p id=\"note\"></p>\n<h2>why</h2><ul id=\"why-list\"></ul>\n<div id=\"state-body\"></div>\n</div>\n";

}  // namespace

std::string ReplayPage(Scenario const& scenario, Trace const& trace) {
  std::string jsonl;
  // DumpLine escapes newlines inside strings, so the one added here is the only kind ScriptLines
  // meets and can take as a line's end.
  for (TraceStep const& step : trace.steps) jsonl += DumpLine(step.line) + "\n";
  return ReplayPageOfText(scenario, TraceOutline(trace), jsonl);
}

std::string ReplayPageOfText(Scenario const& scenario, TraceOutline const& outline, std::string const& jsonl) {
  PageParts const parts = ReplayPageParts(scenario, outline);
  // The sixteenth is slack for escapes, each of which turns one byte into six: 1600 bytes of trace
  // get 100 spare, enough for 20 escapes. With more, the string just grows.
  std::string page;
  // The trace is most of the page: room for it at once, not by doubling.
  page.reserve(parts.head.size() + jsonl.size() + jsonl.size() / 16 + parts.tail.size());
  page += parts.head;
  ScriptLines lines;
  lines.Add(jsonl, page);
  lines.Close(page);
  page += parts.tail;
  return page;
}

PageParts ReplayPageParts(Scenario const& scenario, TraceOutline const& outline) {
  // Drawn first because both parts need it: the svg goes into the head, its unit into the tail.
  PagePicture const picture = ScenePictureForPage(scenario, outline);
  std::string const title = scenario.name.empty() ? "tolvarin-replay" : scenario.name;
  PageParts parts;
  std::string& page = parts.head;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The policy blocks every load and allows only inline style and script, so whatever the page
  // uses must be written into it.
  page +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'\">\n";
  page += "<title>" + EscapeXml(title) + " - tolvarin-replay</title>\n<style>";
  page += PageStyle();
  page += "</style>\n</head>\n<body>\n<header><h1>" + EscapeXml(title) + "</h1>";
  if (!scenario.description.empty()) page += "<p class=\"description\">" + EscapeXml(scenario.description) + "</p>";
  page += "</header>\n";
  page += kControls;
  page += "<div id=\"layout\">\n<nav id=\"steps\"><ol id=\"step-list\"></ol></nav>\n<div id=\"picture-pane\">\n";
  page += kPictureTools;
  page += "<div id=\"picture\">\n" + picture.svg + "<div id=\"tooltip\" hidden></div></div>\n";
  page += "<div id=\"legend\"></div>\n</div>\n";
  page += kState;
  page += "</div>\n";
  // Must stay the last text of the head, since the array's opening bracket follows directly.
  page += "<script type=\"application/json\" id=\"trace-data\">";
  std::string& tail = parts.tail;
  tail += "</script>\n";
  tail += "<script type=\"application/json\" id=\"page-data\">" + DumpForScript(PageData(outline, picture.unit)) +
          "</script>\n";
  tail += "<script>";
  tail += PageScript();
  tail += "</script>\n</body>\n</html>\n";
  return parts;
}

// The lines joined by commas, an empty one kept too: a newline starts a
// line only when something follows it, so the one that ends the text does
// not.
void ScriptLines::Add(std::string_view jsonl, std::string& page) {
  if (!_opened) {
    page += '[';
    _opened = true;
  }
  // The pending comma is a member, so a piece may end right after a newline. "1\n2\n" becomes
  // "[1,2" however it is cut, and Close adds the bracket.
  for (char const c : jsonl) {
    if (_newlinePending) page += ',';
    _newlinePending = c == '\n';
    switch (c) {
      case '\n': break;
      case '<': page += "\\u003c"; break;
      case '>': page += "\\u003e"; break;
      case '&': page += "\\u0026"; break;
      default: page += c;
    }
  }
}

void ScriptLines::Close(std::string& page) {
  // With nothing added the result is "[]", still a valid array.
  if (!_opened) page += '[';
  _opened = true;
  page += ']';
}

}  // namespace replay
