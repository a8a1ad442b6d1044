// A capture as the replay reads it (docs/capture-format.md): the header and,
// for each public call of an agent, its arguments, the host calls it made
// with their inputs, outputs and statuses, and its result. Everything the
// replay relies on is checked by ParseCapture: the bounds the format states,
// the fields of each line, the numbering of the events, and each host call
// against its row of the host services' table (its name, how many inputs
// and outputs, which of them are objects or lists).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HostServiceTable.h"

namespace replay {

// One value of a call: a number (NaN and the infinities included), an
// object by its capture id, null (no object, or no text), a text, or a list
// of values (no list inside a list), cut when the recorder cut it.
struct CaptureValue {
  enum class Kind : std::uint8_t { Number, Object, Null, Text, List };
  Kind kind = Kind::Null;
  double number = 0.0;
  std::uint32_t object = 0;
  bool cut = false;
  std::string text;
  std::vector<CaptureValue> list;

  static CaptureValue Of(double value);
  static CaptureValue ObjectOf(std::uint32_t id);
};

// The same value: numbers by their bits (-0 is not 0, NaN is NaN).
bool operator==(CaptureValue const& a, CaptureValue const& b);
inline bool operator!=(CaptureValue const& a, CaptureValue const& b) { return !(a == b); }

// A value, or values, written as the capture writes them.
std::string CaptureValueText(CaptureValue const& value);
std::string CaptureValuesText(std::vector<CaptureValue> const& values);

struct CaptureCall {
  ServiceRow const* row = nullptr;  // never null once parsed
  std::vector<CaptureValue> in;
  std::vector<CaptureValue> out;
  std::int32_t status = 0;  // for a service answering a status, when not raised
  bool raised = false;      // the host's error came through the call
};

// The call as the one-line reports show it: {"service":...,"in":[...]} and,
// with `answer`, its outputs and status.
std::string CaptureCallText(CaptureCall const& call, bool answer);

// The agent's public calls a capture records.
enum class CaptureOperation : std::uint8_t {
#define QOR_CAPTURE_OPERATION(name) name,
#include "QORCaptureOperations.def"
};

char const* CaptureOperationName(CaptureOperation operation);

struct CaptureEvent {
  std::uint64_t number = 0;  // "event"
  std::uint32_t agent = 0;
  CaptureOperation operation = CaptureOperation::Construct;
  std::vector<CaptureValue> arguments;
  std::vector<CaptureCall> calls;
  std::vector<CaptureValue> result;
  bool raised = false;
  bool incomplete = false;
  std::size_t line = 0;  // in the file, from 1
};

struct Capture {
  int version = 0;
  std::uint64_t kept = 0;
  std::uint64_t recorded = 0;
  std::vector<CaptureEvent> events;
};

// The format's bounds, and the reader's own for a whole file.
inline constexpr std::size_t kMaxCaptureLineBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxCaptureCalls = 100000;
inline constexpr std::size_t kMaxCaptureListElements = 100000;
inline constexpr std::size_t kMaxCaptureTextLength = 256;
inline constexpr std::size_t kMaxCaptureBytes = std::size_t{256} << 20;
// The versions this reader knows.
inline constexpr int kCaptureVersions[] = {1, 2};

// Whether `text` starts as a capture does: its first line is an object whose
// "format" is "tolvarin-capture". A scenario never is.
bool LooksLikeCapture(std::string_view text);

// The numbers of the first recorded call of `service` whose first input is
// the object `id` (what the capture says an object's inline data is);
// empty when there is none.
std::vector<double> FirstOutputsOf(Capture const& capture, char const* service, std::uint32_t id);

// Reads a whole capture. Throws ScenarioError with the line and column of
// the first fault.
Capture ParseCapture(std::string_view text);

}  // namespace replay
