// What the simulated host answers: its own result, a failure, or an answer a
// test chose.
//
// Every host service that can answer otherwise is named in one registry
// (Services()); a service body runs through QORSimAnswered and its kin, which
// ask the switch on every call. A test arms a call by service name and call
// index, counted from the arming: that call once, or it and every later one.
//
//   FailCall    the service takes its failure path: it returns the status
//               given (E_FAIL by default), a null object or its failure
//               value, and leaves in its outputs what its published header
//               says a failure leaves (AfterFailure): "unchanged" outputs
//               stay as they were, "unspecified" ones get poison (NaN, 0xA5,
//               0x5A5A5A5A), as a host may leave garbage behind, and
//               "written" ones get what the header states (object outputs
//               null; lists, handles and the rest as they were).
//   FailCallWithoutWriting  the same, the outputs left as they were.
//   AnswerCall  the service does its work, then writes the values given into
//               its outputs, in the order Outputs(service) lists them (fewer
//               values leave the rest as computed), and returns the status
//               given, success or not: a host that writes a value and still
//               answers a failure. A service that answers a value rather than
//               a status takes its result from the first value and only
//               S_OK; one that answers an object gives null for a failure;
//               one that answers nothing (Void) only S_OK.
//   RaiseCall   the service raises the host's one error, QORHostError, instead
//               of answering: it does no work, writes no output and hands out
//               no object, as a host whose call fails past its status does.
//               A service whose header promises it never raises (noexcept)
//               refuses the arming: MayRaise tells which.
//
// Arming a name the registry does not hold, more values than the service
// has outputs, or a failure of a service that has none (NoFailure), throws
// std::invalid_argument. With nothing armed and counting
// off, a call costs one test of a flag.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORHostExport.h"
#include "QORListVal.h"
#include "QORMath.h"
#include "QORStatus.h"
#include "qorsim/QORSimJournal.h"

// How a registered service answers.
enum class QORSimAnswerKind {
  Status,  // an HRESULT, or an int code where 0 is success
  Value,   // a value that is not a status: failing gives the service's failure value
  Object,  // an object pointer: failing gives null
  Void,    // no result (a setter, a constructor): failing does no work and writes what a failure leaves
};

// What a failure leaves in a service's numeric outputs, as the service's
// published header states it ("On failure:").
enum class QORSimAfterFailure {
  Unchanged,    // what the caller put there
  Written,      // a value the header states; the service's failure path writes it
  Unspecified,  // anything: the simulation writes poison
  NoFailure,    // the header gives the operation no failure: FailCall refuses it
};

struct QOR_HOST_API QORSimArmedAnswer {
  bool fails = false;
  bool poisons = true;  // a failure writes poison; otherwise it leaves the outputs as they were
  HRESULT status = S_OK;
  std::vector<double> values;
  // From a script (QORSimScript): the objects the call hands out, in the
  // order of its object outputs (null for none), given whatever the status.
  bool scripted = false;
  std::vector<QORBaseUnknown*> objects;
  std::vector<std::vector<double>> lists;  // its lists of numbers, in order
};

// A host that answers from a script rather than from its own state: a
// replay of what another host answered. While one is set (SetScript), every
// call a service body asks about goes to it, except the calls that a
// service body makes while it runs (the host's own, answered as usual). The
// body still does its work; the answer's values and objects then replace
// what it wrote, and its status is returned, as for AnswerCall. Answer may
// raise QORHostError instead, or give nothing: the host answers itself.
class QOR_HOST_API QORSimScript {
 public:
  virtual ~QORSimScript();
  virtual std::optional<QORSimArmedAnswer> Answer(char const* service) = 0;
};

class QOR_HOST_API QORSimFaults {
 public:
  enum class Mode { Once, FromThenOn };

  static void FailCall(char const* service, long nth, Mode mode = Mode::Once, HRESULT status = E_FAIL);
  // A failure that leaves every output as it was.
  static void FailCallWithoutWriting(char const* service, long nth, Mode mode = Mode::Once, HRESULT status = E_FAIL);
  static void AnswerCall(char const* service, long nth, Mode mode, HRESULT status, std::vector<double> values = {});
  static void RaiseCall(char const* service, long nth, Mode mode = Mode::Once);

  // The registry.
  static bool IsService(char const* service);
  static std::vector<std::string> Services();
  static std::vector<std::string> Outputs(char const* service);
  static QORSimAnswerKind KindOf(char const* service);
  static QORSimAfterFailure AfterFailure(char const* service);
  // False for a service whose published header declares it noexcept.
  static bool MayRaise(char const* service);

  // Counts the calls of every service, without answering any otherwise.
  static void StartCounting();
  // Calls of `service` counted since the last Reset, arming or StartCounting.
  static long CallCount(char const* service);
  // The services called or armed since counting started, in first-call order.
  static std::vector<std::string> CountedServices();
  static void Reset();
  static bool IsActive() noexcept { return active_; }

  // Answers every call from `script` from now on, until Reset or a null
  // script; the script must outlive its use.
  static void SetScript(QORSimScript* script) noexcept;
  static QORSimScript* Script() noexcept { return script_; }

  // While one lives, a service body runs: what it calls is the host's own.
  class Inside {
   public:
    Inside() noexcept { ++inside_; }
    ~Inside() { --inside_; }
    Inside(Inside const&) = delete;
    Inside& operator=(Inside const&) = delete;
  };

  // While one lives, services answer themselves, count nothing and journal
  // nothing: for a test's checker or a tool's recorder that reads what the
  // library made through the host's own calls.
  class Unarmed {
   public:
    Unarmed() noexcept : _journal(QORSimJournal::IsEnabled()) {
      ++unarmed_;
      QORSimJournal::Enable(false);
    }
    ~Unarmed() {
      --unarmed_;
      QORSimJournal::Enable(_journal);
    }
    Unarmed(Unarmed const&) = delete;
    Unarmed& operator=(Unarmed const&) = delete;

   private:
    bool _journal;
  };

  // For service bodies: the answer armed for this call of `service`, if any.
  // Counts the call while armed or counting; raises QORHostError for a call
  // armed with RaiseCall.
  static std::optional<QORSimArmedAnswer> Ask(char const* service) {
    if (unarmed_ > 0) return std::nullopt;
    QORSimJournal::Answering(service);
    if (script_ != nullptr) return AskScript(service);
    if (!active_) return std::nullopt;
    return AskSlow(service);
  }
  // True when this call of `service` is armed to fail.
  static bool ShouldFail(char const* service) {
    std::optional<QORSimArmedAnswer> const answer = Ask(service);
    return answer && answer->fails;
  }

 private:
  static std::optional<QORSimArmedAnswer> AskSlow(char const* service);
  static std::optional<QORSimArmedAnswer> AskScript(char const* service);
  // Defined once, in the host's library: a test arms the faults that the
  // host's services, in another module, ask for.
  static bool active_;
  static int unarmed_;
  static int inside_;
  static QORSimScript* script_;
};

// Poison and armed values, by output type.
namespace qorsim_answer {

constexpr unsigned char kPoisonByte = 0xA5;
constexpr std::int32_t kPoisonCode = 0x5A5A5A5A;

inline void Poison(double& out) { out = std::nan(""); }
inline void Poison(float& out) { out = std::nanf(""); }
inline void Poison(unsigned char& out) { out = kPoisonByte; }
inline void Poison(int& out) { out = kPoisonCode; }
inline void Poison(long& out) { out = kPoisonCode; }
inline void Poison(std::uint32_t& out) { out = static_cast<std::uint32_t>(kPoisonCode); }
inline void Poison(QORMathPoint2D& out) { out.SetCoord(std::nan(""), std::nan("")); }
inline void Poison(QORMathPoint& out) { out.SetCoord(std::nan(""), std::nan(""), std::nan("")); }
inline void Poison(QORMathPoint2D* out) {
  if (out != nullptr) Poison(*out);
}
// A list is left as it was: poison is for numbers.
template <class T, int N>
void Poison(QORListVal<T, N>& /*out*/) {}

template <class T>
inline constexpr bool kIsObject = std::is_base_of_v<QORBaseUnknown, T>;

// Whether T is a handle (QORHandle): what a service may answer an object as.
template <class T, class = void>
inline constexpr bool kIsHandle = false;
template <class T>
inline constexpr bool kIsHandle<T, std::void_t<decltype(std::declval<T const&>().GetPointer())>> = true;

template <class T, class = std::enable_if_t<kIsObject<T>>>
void Poison(T*& out) {
  out = nullptr;  // an object pointer: never garbage, or a caller's release would crash
}

// Writes the next armed value(s), if any are left, into `out`.
struct Values {
  std::vector<double> const& values;
  std::size_t next = 0;
  std::vector<QORBaseUnknown*> const* objects = nullptr;  // a script's, when it answers
  std::size_t nextObject = 0;
  std::vector<std::vector<double>> const* lists = nullptr;
  std::size_t nextList = 0;
  bool Take(double& value) {
    if (next >= values.size()) return false;
    value = values[next++];
    return true;
  }
  // False when no script answers objects.
  bool TakeObject(QORBaseUnknown*& object) {
    if (objects == nullptr) return false;
    object = nextObject < objects->size() ? (*objects)[nextObject] : nullptr;
    ++nextObject;
    return true;
  }
};

inline Values ValuesOf(QORSimArmedAnswer const& answer) {
  return Values{
      answer.values, 0, answer.scripted ? &answer.objects : nullptr, 0, answer.scripted ? &answer.lists : nullptr, 0};
}

inline void Assign(Values& v, double& out) { v.Take(out); }
inline void Assign(Values& v, float& out) {
  double value = 0.0;
  if (v.Take(value)) out = static_cast<float>(value);
}
template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
void Assign(Values& v, T& out) {
  double value = 0.0;
  if (v.Take(value)) out = static_cast<T>(value);
}
inline void Assign(Values& v, QORMathPoint2D& out) {
  double x = out.GetX();
  double y = out.GetY();
  v.Take(x);
  v.Take(y);
  out.SetCoord(x, y);
}
inline void Assign(Values& v, QORMathPoint& out) {
  double x = out.GetX();
  double y = out.GetY();
  double z = out.GetZ();
  v.Take(x);
  v.Take(y);
  v.Take(z);
  out.SetCoord(x, y, z);
}
inline void Assign(Values& v, QORMathPoint2D* out) {
  if (out != nullptr) Assign(v, *out);
}
// A list only a script writes: an armed answer's values are its numbers.
template <class T, int N, class = std::enable_if_t<std::is_arithmetic_v<T>>>
void Assign(Values& v, QORListVal<T, N>& out) {
  if (v.lists == nullptr) return;
  std::vector<double> const* list = v.nextList < v.lists->size() ? &(*v.lists)[v.nextList] : nullptr;
  ++v.nextList;
  out.RemoveAll();
  if (list == nullptr) return;
  for (double const value : *list) out.Append(static_cast<T>(value));
}
// A list of points, from a script's list of their coordinates.
template <int N>
void Assign(Values& v, QORListVal<QORMathPoint2D, N>& out) {
  if (v.lists == nullptr) return;
  std::vector<double> const* list = v.nextList < v.lists->size() ? &(*v.lists)[v.nextList] : nullptr;
  ++v.nextList;
  out.RemoveAll();
  if (list == nullptr) return;
  for (std::size_t i = 0; i + 1 < list->size(); i += 2) out.Append(QORMathPoint2D((*list)[i], (*list)[i + 1]));
}
// A failing answer hands out no object: what the work gave is released. A
// script's answer hands out the object it names instead of the work's.
template <class T, class = std::enable_if_t<kIsObject<T>>>
void Assign(Values& v, T*& out, bool failing) {
  QORBaseUnknown* scripted = nullptr;
  if (v.TakeObject(scripted)) {
    if (out != nullptr) out->Release();
    out = scripted != nullptr ? dynamic_cast<T*>(scripted) : nullptr;
    return;
  }
  if (!failing || out == nullptr) return;
  out->Release();
  out = nullptr;
}
// A failed call never hands out an object; other outputs get poison or stay.
template <class T>
void FailOutput(T& out, bool poisons) {
  if constexpr (std::is_pointer_v<T> && kIsObject<std::remove_pointer_t<T>>) {
    out = nullptr;
  } else if (poisons) {
    Poison(out);
  }
}

template <class T>
void AssignOutput(Values& v, T& out, bool failing) {
  if constexpr (std::is_pointer_v<T> && kIsObject<std::remove_pointer_t<T>>) {
    Assign(v, out, failing);
  } else {
    Assign(v, out);
  }
}

}  // namespace qorsim_answer

// One call of a service answering a status (HRESULT), for bodies with
// several returns:
//
//   QORSimCall const call("GetViewPosition");
//   if (call.Fails()) return call.Fail(x, y);
//   ...
//   return call.Answer(S_OK, x, y);
//
// `outputs` are what the service writes, in registry order.
class QOR_HOST_API QORSimCall {
 public:
  explicit QORSimCall(char const* service) : _armed(QORSimFaults::Ask(service)) {}
  // A script's answer never fails the call: its status and outputs are
  // what the host it replays answered.
  bool Fails() const noexcept { return _armed && _armed->fails; }
  bool Scripted() const noexcept { return _armed && _armed->scripted; }
  template <class... Outputs>
  HRESULT Fail(Outputs&... outputs) const {
    (qorsim_answer::FailOutput(outputs, _armed->poisons), ...);
    return _armed->status;
  }
  template <class... Outputs>
  HRESULT Answer(HRESULT computed, Outputs&... outputs) const {
    if (!_armed) return computed;
    [[maybe_unused]] qorsim_answer::Values values = qorsim_answer::ValuesOf(*_armed);
    (qorsim_answer::AssignOutput(values, outputs, QORFailed(_armed->status)), ...);
    return _armed->status;
  }
  // The same for a service answering an int code: 0 for success, `failure`
  // otherwise.
  template <class... Outputs>
  int FailCode(int failure, Outputs&... outputs) const {
    (qorsim_answer::FailOutput(outputs, _armed->poisons), ...);
    return failure;
  }
  template <class... Outputs>
  int AnswerCode(int computed, int failure, Outputs&... outputs) const {
    if (!_armed) return computed;
    [[maybe_unused]] qorsim_answer::Values values = qorsim_answer::ValuesOf(*_armed);
    (qorsim_answer::AssignOutput(values, outputs, QORFailed(_armed->status)), ...);
    if (_armed->scripted) return static_cast<int>(_armed->status);
    return QORSucceeded(_armed->status) ? 0 : failure;
  }

 private:
  std::optional<QORSimArmedAnswer> _armed;
  QORSimFaults::Inside _inside;  // the body runs while the call lives
};

// The same for a body in one piece: `work` does the host's work and gives its
// status.
template <class Work, class... Outputs>
HRESULT QORSimAnswered(char const* service, Work&& work, Outputs&... outputs) {
  QORSimCall const call(service);
  if (call.Fails()) return call.Fail(outputs...);
  return call.Answer(work(), outputs...);
}

template <class Work, class... Outputs>
int QORSimAnsweredCode(char const* service, int failure, Work&& work, Outputs&... outputs) {
  QORSimCall const call(service);
  if (call.Fails()) return call.FailCode(failure, outputs...);
  return call.AnswerCode(work(), failure, outputs...);
}

// A service answering a value that is not a status: failing gives `failure`
// and writes nothing, for the caller cannot tell; an answer's first value is
// the result.
template <class R, class Work, class... Outputs>
R QORSimAnsweredValue(char const* service, R failure, Work&& work, Outputs&... outputs) {
  std::optional<QORSimArmedAnswer> const armed = QORSimFaults::Ask(service);
  QORSimFaults::Inside const inside;
  if (armed && armed->fails) return failure;
  R result = work();
  if (!armed) return result;
  [[maybe_unused]] qorsim_answer::Values values = qorsim_answer::ValuesOf(*armed);
  qorsim_answer::Assign(values, result);
  (qorsim_answer::AssignOutput(values, outputs, false), ...);
  return result;
}

// A service answering nothing: failing does no work and leaves in its outputs
// what a failure leaves; an answer's values fill the outputs after the work.
template <class Work, class... Outputs>
void QORSimAnsweredVoid(char const* service, Work&& work, Outputs&... outputs) {
  std::optional<QORSimArmedAnswer> const armed = QORSimFaults::Ask(service);
  QORSimFaults::Inside const inside;
  if (armed && armed->fails) {
    (qorsim_answer::FailOutput(outputs, armed->poisons), ...);
    return;
  }
  work();
  if (!armed) return;
  [[maybe_unused]] qorsim_answer::Values values = qorsim_answer::ValuesOf(*armed);
  (qorsim_answer::AssignOutput(values, outputs, false), ...);
}

// A service answering an object: failing, or an answer with a failing status,
// gives null without doing the work.
//
// A script's answer names the object itself: the work's object is what a
// call without a reference gives back (a borrowed window, the path passed
// in), so it is dropped, not released; an object the host cannot name (the
// application's layout, a class allocator's block) is the work's, or null
// when the script answers none.
template <class Work>
auto QORSimAnsweredObject(char const* service, Work&& work) -> decltype(work()) {
  using Result = decltype(work());
  std::optional<QORSimArmedAnswer> const armed = QORSimFaults::Ask(service);
  QORSimFaults::Inside const inside;
  if (armed && armed->scripted) {
    QORBaseUnknown* const object = armed->objects.empty() ? nullptr : armed->objects.front();
    if constexpr (qorsim_answer::kIsHandle<Result>) {
      using Pointer = decltype(std::declval<Result const&>().GetPointer());
      return Result(object != nullptr ? dynamic_cast<Pointer>(object) : nullptr);
    } else if constexpr (std::is_base_of_v<QORBaseUnknown, std::remove_pointer_t<Result>>) {
      return object != nullptr ? dynamic_cast<Result>(object) : nullptr;
    } else {
      if (object == nullptr) return Result();
      return work();
    }
  }
  if (armed && (armed->fails || QORFailed(armed->status))) return Result();
  return work();
}
