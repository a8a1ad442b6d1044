// What the agent tells a capture (QORLinkAgentCapture): each public call it
// receives and, inside it, each host call it makes, with the values passed,
// the values the host left and the status, or the host's error raised
// through it. Internal to the agent: no part of the library's interface.
//
// With no capture attached, an operation costs one test of the agent's
// capture pointer and a host call one test of the active recorder: nothing
// else runs, nothing allocates. The operations that run on every pointer
// event do better: they test once whether anything watches them and, when
// nothing does, run a copy of their code in which a host call is only made
// (see kObserved below).
#pragma once

#include <cstdint>
#include <exception>
#include <tuple>
#include <type_traits>

#include "QORBaseUnknown.h"
#include "QORHandle.h"
#include "QORListVal.h"
#include "QORMath.h"
#include "QORStatus.h"
#include "QORString.h"
#include "QORViewer.h"
#include "TolvarinExport.h"

class QORLinkAgentCapture;
class QORRFLPLMLinkAgentObject;

namespace capture_records {

// The host services the agent calls: the rows of the services' table.
enum class HostService : std::uint16_t {
#define QOR_HOST_SERVICE(id, name, kind, after, raises, caller, inputs, outputs) id,
#include "QORHostServices.def"
};

enum class ServiceKind : std::uint8_t { Status, Value, Object, Void };

constexpr ServiceKind kServiceKinds[] = {
#define QOR_HOST_SERVICE(id, name, kind, after, raises, caller, inputs, outputs) ServiceKind::kind,
#include "QORHostServices.def"
};

constexpr ServiceKind KindOf(HostService service) { return kServiceKinds[static_cast<std::size_t>(service)]; }

// The agent's public calls a capture records.
enum class Operation : std::uint8_t {
#define QOR_CAPTURE_OPERATION(name) name,
#include "QORCaptureOperations.def"
};

// Where a value belongs: the operation's arguments or result, or the host
// call's inputs or outputs.
enum class Part : std::uint8_t { Argument, Result, In, Out };

class Recorder;

// The recorder of the agent operation running now; null when none records.
TOLVARIN_LOCAL extern Recorder* active_recorder;

inline Recorder* ActiveRecorder() noexcept { return active_recorder; }

// Whether active_recorder is set: what a host call tests, in one compare of
// memory with no register to load.
TOLVARIN_LOCAL extern bool recording;

// Whether an operation of an agent with `capture` and decision `sink` may be
// watched: by either, or by a recorder already active (an operation of
// another agent, recording the calls made inside it).
inline bool Watched(void const* capture, void const* sink) noexcept {
  return capture != nullptr || sink != nullptr || recording;
}

// The capture the agents constructed now attach to; null outside a
// QORLinkAgentCapture::Recording.
TOLVARIN_LOCAL QORLinkAgentCapture* CaptureForNewAgents() noexcept;

// The recorder's side, defined with the capture.
TOLVARIN_LOCAL void BeginCall(Recorder& recorder, HostService service);
TOLVARIN_LOCAL void EndCall(Recorder& recorder, std::int32_t status);
TOLVARIN_LOCAL void RaisedThrough(Recorder& recorder);
TOLVARIN_LOCAL void Number(Recorder& recorder, Part part, double value);
// `object` the address that names an object: its most derived one.
TOLVARIN_LOCAL void Object(Recorder& recorder, Part part, void const* object);
TOLVARIN_LOCAL void ListStart(Recorder& recorder, Part part, int size);
TOLVARIN_LOCAL void ListEnd(Recorder& recorder, Part part, bool cut);

// A list longer than this is recorded cut: no host list the agent reads is
// near it, and a capture stays bounded.
constexpr int kMaxListElements = 100000;
TOLVARIN_LOCAL void Text(Recorder& recorder, Part part, char const* text);

// The values a call or an operation passes, as the capture keeps them: a
// number, a point as its coordinates, an object as its capture id, a list
// as its size and its elements.
template <class T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, int> = 0>
void Value(Recorder& recorder, Part part, T value) {
  Number(recorder, part, static_cast<double>(value));
}
inline void Value(Recorder& recorder, Part part, QORMathPoint2D const& point) {
  Number(recorder, part, point.GetX());
  Number(recorder, part, point.GetY());
}
inline void Value(Recorder& recorder, Part part, QORMathPoint const& point) {
  Number(recorder, part, point.GetX());
  Number(recorder, part, point.GetY());
  Number(recorder, part, point.GetZ());
}
inline void Value(Recorder& recorder, Part part, QORMathPoint2Df const& point) {
  Number(recorder, part, static_cast<double>(point.x));
  Number(recorder, part, static_cast<double>(point.y));
}
inline void Value(Recorder& recorder, Part part, QORMathPointf const& point) {
  Number(recorder, part, static_cast<double>(point.x));
  Number(recorder, part, static_cast<double>(point.y));
  Number(recorder, part, static_cast<double>(point.z));
}
// A viewer's support, by its scale: all there is to read of it.
inline void Value(Recorder& recorder, Part part, QORSupport const& support) {
  Number(recorder, part, static_cast<double>(support.GetSupportScale()));
}
// A tolerance is recorded by what the agent reads of it, call by call.
inline void Value(Recorder& /*recorder*/, Part /*part*/, QORTolerance const& /*tolerance*/) {}
inline void Value(Recorder& recorder, Part part, QORString const& text) { Text(recorder, part, text.CastToCharPtr()); }
// An opaque pointer the host hands out (the base agent's decode result):
// named as an object, by its address.
inline void Value(Recorder& recorder, Part part, void const* pointer) { Object(recorder, part, pointer); }
inline void Value(Recorder& recorder, Part part, QORMathPoint2D const* point) {
  if (point != nullptr) Value(recorder, part, *point);
}
inline void Value(Recorder& recorder, Part part, QORMathLine2D const& line) {
  Value(recorder, part, line.GetOrigin());
  Value(recorder, part, line.GetEnd());
}
inline void Value(Recorder& recorder, Part part, char const* text) { Text(recorder, part, text); }
// An object by its most derived address, so that every interface of one
// object names the same one.
template <class T, std::enable_if_t<std::is_class_v<T>, int> = 0>
void Value(Recorder& recorder, Part part, T const* object) {
  if constexpr (std::is_polymorphic_v<T>) {
    Object(recorder, part, object != nullptr ? dynamic_cast<void const*>(object) : nullptr);
  } else {
    Object(recorder, part, object);
  }
}
template <class T, std::enable_if_t<std::is_class_v<T>, int> = 0>
void Value(Recorder& recorder, Part part, T* object) {
  Value(recorder, part, static_cast<T const*>(object));
}
template <class T>
void Value(Recorder& recorder, Part part, QORHandle<T> const& handle) {
  Value(recorder, part, static_cast<T const*>(handle.GetPointer()));
}
template <class T, int N>
void Value(Recorder& recorder, Part part, QORListVal<T, N> const& list) {
  int const size = list.Size();
  int const kept = size < kMaxListElements ? size : kMaxListElements;
  ListStart(recorder, part, size);
  for (int i = 1; i <= kept; ++i) Value(recorder, part, list[i]);
  ListEnd(recorder, part, kept < size);
}

// The values of one side of a call, held by reference until recorded.
template <class... T>
struct Values {
  std::tuple<T const&...> values;
};
template <class... T>
Values<T...> In(T const&... values) noexcept {
  return {std::tuple<T const&...>(values...)};
}
template <class... T>
Values<T...> Out(T const&... values) noexcept {
  return {std::tuple<T const&...>(values...)};
}
inline Values<> None() noexcept { return {}; }

template <class... T>
void RecordValues(Recorder& recorder, Part part, Values<T...> const& values) {
  std::apply([&recorder, part](auto const&... value) { (Value(recorder, part, value), ...); }, values.values);
}

// Tells the recorder of a host error raised through the call it watches.
class RaiseWatch {
 public:
  explicit RaiseWatch(Recorder& recorder) noexcept : _recorder(recorder) {}
  ~RaiseWatch() {
    if (std::uncaught_exceptions() > _uncaught) RaisedThrough(_recorder);
  }
  RaiseWatch(RaiseWatch const&) = delete;
  RaiseWatch& operator=(RaiseWatch const&) = delete;

 private:
  Recorder& _recorder;
  int const _uncaught = std::uncaught_exceptions();
};

template <class Result>
std::int32_t StatusOf(HostService service, Result const& result) {
  if constexpr (std::is_integral_v<Result>) {
    if (KindOf(service) == ServiceKind::Status) return static_cast<std::int32_t>(result);
  }
  return 0;
}

// Kept out of line, so that the call without a capture stays as it was. A
// call that gives a reference gives it on, so that wrapping it copies nothing.
template <class Call, class... I, class... O>
[[gnu::noinline, gnu::cold]] auto Recorded(Recorder& recorder, HostService service, Values<I...> const& in,
                                           Values<O...> const& out, Call call) -> decltype(call()) {
  BeginCall(recorder, service);
  RecordValues(recorder, Part::In, in);
  RaiseWatch const watch(recorder);
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    RecordValues(recorder, Part::Out, out);
    EndCall(recorder, 0);
  } else {
    decltype(call()) result = call();
    if (KindOf(service) == ServiceKind::Value || KindOf(service) == ServiceKind::Object) {
      Value(recorder, Part::Out, result);
    }
    RecordValues(recorder, Part::Out, out);
    EndCall(recorder, StatusOf(service, result));
    return result;
  }
}

// The record of one public call of the agent, from its construction to its
// end; while it lives, the agent's host calls are recorded into it. Costs a
// test of `capture` when none is attached.
class OperationRecord {
 public:
  template <class... A>
  [[gnu::always_inline]] OperationRecord(QORLinkAgentCapture* capture, QORRFLPLMLinkAgentObject const* agent,
                                         Operation operation, A const&... arguments) {
    if (__builtin_expect(capture == nullptr, 1)) return;
    Begin(*capture, agent, operation, arguments...);
  }
  [[gnu::always_inline]] ~OperationRecord() {
    if (__builtin_expect(_recorder != nullptr, 0)) Finish(std::uncaught_exceptions() > _uncaught);
  }
  OperationRecord(OperationRecord const&) = delete;
  OperationRecord& operator=(OperationRecord const&) = delete;

  // What the operation gives its caller.
  template <class... R>
  [[gnu::always_inline]] void Result(R const&... results) {
    if (__builtin_expect(_recorder != nullptr, 0)) RecordResult(results...);
  }

 private:
  template <class... A>
  [[gnu::noinline, gnu::cold]] void Begin(QORLinkAgentCapture& capture, QORRFLPLMLinkAgentObject const* agent,
                                          Operation operation, A const&... arguments) {
    Start(capture, agent, operation);
    if (_recorder != nullptr) (Value(*_recorder, Part::Argument, arguments), ...);
  }
  template <class... R>
  [[gnu::noinline, gnu::cold]] void RecordResult(R const&... results) {
    (Value(*_recorder, Part::Result, results), ...);
  }

  TOLVARIN_LOCAL void Start(QORLinkAgentCapture& capture, QORRFLPLMLinkAgentObject const* agent, Operation operation);
  TOLVARIN_LOCAL void Finish(bool raised);

  Recorder* _recorder = nullptr;
  Recorder* _previous = nullptr;
  int _uncaught = 0;
};

}  // namespace capture_records

// Whether the code running now may be watched, by a capture's recorder or
// by a decision sink. This constant is what code sees by default: there a
// host call tests the active recorder and a decision record its sink. An
// operation that runs on every event tests once, at its start, whether its
// agent has a capture or a sink or a recorder is active, and when none is,
// runs its work instantiated with a template parameter of this very name set
// to false: QOR_HOST_CALL and decision_records::Report<kObserved> read the
// name as they find it, so in that copy a host call is only made and a
// decision only taken, at no cost per call. Nothing can start watching an
// operation once it runs: a capture attached meanwhile records from the next
// one, as it always has, and a recorder started inside it by an operation of
// another agent is that operation's, whose own copy tests.
constexpr bool kObserved = true;

// One host call of the agent: the expression `call` makes it; `in` (In(...)
// or None()) are the values it passes and `out` (Out(...) or None()) those
// it writes, read after it returns. Recorded when a capture records the
// running operation; otherwise just made: a macro, so that without a capture
// nothing of the record is built, only the recorder tested, and not even
// that where kObserved is false.
#define QOR_HOST_CALL(service, in, out, call)                                                                       \
  ((!kObserved || __builtin_expect(!::capture_records::recording, 1))                                               \
       ? (call)                                                                                                     \
       : ::capture_records::Recorded(*::capture_records::ActiveRecorder(), ::capture_records::HostService::service, \
                                     in, out, [&]() -> decltype(auto) { return call; }))
