// tolvarin-replay: replays a link gesture through the link agent in the
// simulated host and shows, event by event, what the agent did.
//
// A scenario (docs/scenario-format.md) gives the host state, the scene and a
// script of steps that drive the agent as a host command and its dialog
// engine would. The replay gives:
// - trace.jsonl: one JSON object per step: the step, the agent's fields after
//   it, the preview's points with their directions, what the auto-routing
//   preview received and, when asked, the host calls made;
// - scene.svg: the scene with the final rubber band, the grid, and the origin
//   and target sides drawn as arrows;
// - index.html: one self-contained page stepping through the trace.
//
// Output is deterministic: the same scenario gives the same bytes on every
// machine. This is the replay core: it reads and writes no file, so the
// WebAssembly playground runs it as the tool does; the command line
// (tools/replay/cli) reads the scenario and writes the output directory.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

struct ReplayOptions {
  bool journal = false;  // add each step's host calls to the trace
  // When set, every agent the replay makes is recorded from its construction
  // on, and this receives the capture's text (docs/capture-format.md).
  std::string* capture = nullptr;
};

struct ReplayOutput {
  std::string trace;  // trace.jsonl: one line per step
  std::string svg;    // scene.svg
  std::string html;   // index.html
  std::size_t steps = 0;
  std::vector<std::string> breaches;  // of the host's contract, "step 3: ..." (Trace.h)
};

// Parses and replays a scenario in memory. Throws ScenarioError when the
// scenario is bad; never touches a file.
ReplayOutput ReplayScenarioText(std::string_view text, ReplayOptions const& options);

// Where a replay's files go as they are made, so that a long replay holds
// its largest step rather than its whole trace and page. The command line
// gives temporaries in the output directory; ReplayScenarioText gives strings.
class ReplaySink {
 public:
  virtual ~ReplaySink() = default;
  // Appends to trace.jsonl (each step's line as the step ends), scene.svg or
  // index.html. A failure throws; the replay stops there.
  virtual void Trace(std::string_view bytes) = 0;
  virtual void Svg(std::string_view bytes) = 0;
  virtual void Page(std::string_view bytes) = 0;
  // Gives back, in order and in pieces, every byte Trace received: the page
  // embeds the trace after the picture, which only the last step settles.
  virtual void ReadTrace(std::function<void(std::string_view piece)> const& piece) = 0;
};

struct ReplaySummary {
  std::size_t steps = 0;
  std::vector<std::string> breaches;  // as in ReplayOutput
};

struct Scenario;

// Replays a parsed scenario into `sink`: the trace as the steps end, then
// scene.svg, then index.html; the bytes are those ReplayScenarioText gives.
ReplaySummary ReplayScenarioInto(Scenario const& scenario, ReplayOptions const& options, ReplaySink& sink);

struct Capture;

// A replay of a capture that the agent parted from: it asked another call
// than the capture recorded (another service, other inputs, more or fewer
// calls in an event), or the replay's host answered otherwise.
class CaptureMismatch : public std::runtime_error {
 public:
  CaptureMismatch(std::size_t line, std::string const& message);
  // "tolvarin-replay: <file>:<line>: error: <message>", the line the
  // capture's event is on.
  std::string Describe(std::string const& file) const;
  std::size_t Line() const noexcept { return _line; }

 private:
  std::size_t _line;
};

// Replays a parsed capture into `sink` as ReplayScenarioInto does a
// scenario: the agent against a host answering every call from the
// capture. Throws ScenarioError for a capture that cannot be replayed (one
// that does not start with the agent's construction, or records more than
// one agent), CaptureMismatch where the agent parts from it. With
// options.capture, the replayed agent's own capture is given back.
ReplaySummary ReplayCaptureInto(Capture const& capture, ReplayOptions const& options, ReplaySink& sink);

// Parses and replays a capture in memory (ParseCapture's errors too).
ReplayOutput ReplayCaptureText(std::string_view text, ReplayOptions const& options);

// The round trip a capture must survive: `scenario` replayed with a capture
// attached, then that capture replayed alone (with its own capture taken).
struct CaptureRoundTrip {
  ReplayOutput scenario;   // the scenario's replay
  std::string capture;     // its capture
  ReplayOutput replayed;   // the capture's replay
  std::string recaptured;  // the capture of that replay
};
CaptureRoundTrip RoundTripThroughCapture(std::string_view scenarioText, ReplayOptions const& options);

// Where the trace of a capture's replay parts from the trace of the replay
// the capture was made in, in what a capture holds: every step's agent,
// preview, auto-routing feeds, reasons and results, the objects the capture
// names by its ids ("#5") standing one for one for the names the first
// trace gives them; the scenario's own words (notes, the steps that change
// the host, the paths' elements) are not compared. Empty when they agree.
std::optional<std::string> CaptureTraceDifference(std::string_view original, std::string_view fromCapture);

// The built-in demo scenario, the same text as examples/demo.json.
std::string_view DemoScenarioText();

}  // namespace replay
