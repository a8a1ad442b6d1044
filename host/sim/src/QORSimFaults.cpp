// The registry of answerable host services, the armed answers and the call
// counts.
#include "qorsim/QORSimFaults.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "QORHostError.h"

namespace {

struct Service {
  char const* name;
  QORSimAnswerKind kind;
  std::vector<std::string> outputs;  // in the order an answer's values fill them
  // What a failure leaves in those outputs: what the published header says.
  QORSimAfterFailure afterFailure = QORSimAfterFailure::Unchanged;
  // Declared noexcept: the host promises it never raises, so a raise is not
  // its to arm.
  bool neverRaises = false;
};

// The plain numbers of a row's outputs, in order: what an answer's values
// fill. Objects ("@name") and lists ("name[]") take no value.
std::vector<std::string> AnswerableOutputs(std::string_view outputs) {
  std::vector<std::string> numbers;
  while (!outputs.empty()) {
    std::size_t const end = outputs.find(' ');
    std::string_view const name = outputs.substr(0, end);
    bool const plain = !name.empty() && name.front() != '@' && name.find("[]") == std::string_view::npos;
    if (plain) numbers.emplace_back(name);
    outputs = end == std::string_view::npos ? std::string_view() : outputs.substr(end + 1);
  }
  return numbers;
}

// Every host service whose answer a test may choose: the rows of the host
// services' table.
std::vector<Service> const& Registry() {
  static std::vector<Service> const services = {
#define QOR_HOST_SERVICE(id, name, kind, after, raises, caller, inputs, outputs)        \
  {name, QORSimAnswerKind::kind, AnswerableOutputs(outputs), QORSimAfterFailure::after, \
   std::string_view(#raises) == "Never"},
#include "QORHostServices.def"
  };
  return services;
}

// Compares the text, not the pointers. A string_view cannot be made from a null pointer, so
// Require and IsService test for null first.
Service const* Find(std::string_view name) {
  for (Service const& service : Registry()) {
    if (name == service.name) return &service;
  }
  return nullptr;
}

// Turns a null or unknown name into an exception, so a misspelt service stops the test at arming
// instead of leaving an answer that no call would meet.
Service const& Require(char const* name) {
  Service const* found = name != nullptr ? Find(name) : nullptr;
  if (found == nullptr) {
    throw std::invalid_argument(std::string("no host service is called '") + (name != nullptr ? name : "") + "'");
  }
  return *found;
}

struct Armed {
  long nth = 0;
  QORSimFaults::Mode mode = QORSimFaults::Mode::Once;
  QORSimArmedAnswer answer;
  bool raises = false;  // the call raises the host's error instead of answering
};

// order holds the keys of counts, each once, in the sequence they were first armed or called,
// which a sorted map cannot tell. std::less<> lets the maps be searched by char pointer without
// building a string.
struct FaultState {
  std::map<std::string, Armed, std::less<>> armed;
  std::map<std::string, long, std::less<>> counts;
  std::vector<std::string> order;
};

FaultState& State() {
  static FaultState state;
  return state;
}

void Arm(Service const& service, long nth, QORSimFaults::Mode mode, QORSimArmedAnswer answer, bool raises = false) {
  FaultState& state = State();
  state.armed[service.name] = Armed{nth, mode, std::move(answer), raises};
  // Counted from now; the service is listed even before its first call.
  if (state.counts.find(service.name) == state.counts.end()) state.order.emplace_back(service.name);
  state.counts[service.name] = 0;
}

}  // namespace

namespace {
void ArmFailure(char const* service, long nth, QORSimFaults::Mode mode, HRESULT status, bool writes) {
  Service const& found = Require(service);
  if (found.afterFailure == QORSimAfterFailure::NoFailure) {
    throw std::invalid_argument(std::string(found.name) + " has no failure: its answer is all it gives");
  }
  if (found.kind == QORSimAnswerKind::Status && !QORFailed(status)) {
    throw std::invalid_argument(std::string("a failure of ") + found.name + " needs a failing status");
  }
  // Poison only where the header leaves the outputs unspecified.
  bool const poisons = writes && found.afterFailure == QORSimAfterFailure::Unspecified;
  Arm(found, nth, mode, QORSimArmedAnswer{true, poisons, status, {}, false, {}, {}});
}
}  // namespace

bool QORSimFaults::active_ = false;
int QORSimFaults::unarmed_ = 0;
int QORSimFaults::inside_ = 0;
QORSimScript* QORSimFaults::script_ = nullptr;

QORSimScript::~QORSimScript() = default;

void QORSimFaults::SetScript(QORSimScript* script) noexcept { script_ = script; }

std::optional<QORSimArmedAnswer> QORSimFaults::AskScript(char const* service) {
  // What a body calls while it runs is the host's own business, not a call
  // of the library's that the script recorded.
  if (inside_ > 0) return std::nullopt;
  std::optional<QORSimArmedAnswer> answer = script_->Answer(service);
  if (!answer) return std::nullopt;
  answer->scripted = true;
  answer->fails = false;
  return answer;
}

void QORSimFaults::FailCall(char const* service, long nth, Mode mode, HRESULT status) {
  // Arming comes first: when it throws, active_ keeps its old value.
  ArmFailure(service, nth, mode, status, true);
  active_ = true;
}

void QORSimFaults::FailCallWithoutWriting(char const* service, long nth, Mode mode, HRESULT status) {
  ArmFailure(service, nth, mode, status, false);
  active_ = true;
}

void QORSimFaults::AnswerCall(char const* service, long nth, Mode mode, HRESULT status, std::vector<double> values) {
  Service const& found = Require(service);
  if (values.size() > found.outputs.size()) {
    throw std::invalid_argument(std::string(found.name) + " writes " + std::to_string(found.outputs.size()) +
                                " values, not " + std::to_string(values.size()));
  }
  if ((found.kind == QORSimAnswerKind::Value || found.kind == QORSimAnswerKind::Void) && status != S_OK) {
    throw std::invalid_argument(std::string(found.name) + " answers no status");
  }
  Arm(found, nth, mode, QORSimArmedAnswer{false, false, status, std::move(values), false, {}, {}});
  active_ = true;
}

void QORSimFaults::RaiseCall(char const* service, long nth, Mode mode) {
  Service const& found = Require(service);
  if (found.neverRaises) throw std::invalid_argument(std::string(found.name) + " never raises: it is noexcept");
  Arm(found, nth, mode, QORSimArmedAnswer{}, true);
  active_ = true;
}

bool QORSimFaults::IsService(char const* service) { return service != nullptr && Find(service) != nullptr; }

std::vector<std::string> QORSimFaults::Services() {
  std::vector<std::string> names;
  for (Service const& service : Registry()) names.emplace_back(service.name);
  return names;
}

std::vector<std::string> QORSimFaults::Outputs(char const* service) {
  Service const& found = Require(service);
  return {found.outputs.begin(), found.outputs.end()};
}

QORSimAnswerKind QORSimFaults::KindOf(char const* service) { return Require(service).kind; }

QORSimAfterFailure QORSimFaults::AfterFailure(char const* service) { return Require(service).afterFailure; }

bool QORSimFaults::MayRaise(char const* service) { return !Require(service).neverRaises; }

void QORSimFaults::StartCounting() {
  // Armed answers stay, but their nth starts over: an answer armed for call 3 that has seen two
  // calls now needs three more.
  State().counts.clear();
  State().order.clear();
  active_ = true;
}

long QORSimFaults::CallCount(char const* service) {
  // Looks up without inserting, so asking does not list the service; an unregistered name gives 0
  // instead of throwing.
  auto found = State().counts.find(service);
  return found == State().counts.end() ? 0 : found->second;
}

std::vector<std::string> QORSimFaults::CountedServices() { return State().order; }

std::optional<QORSimArmedAnswer> QORSimFaults::AskSlow(char const* service) {
  FaultState& state = State();
  auto counted = state.counts.find(service);
  if (counted == state.counts.end()) {
    // A body asking under a name the registry lacks is a slip of the
    // simulation itself: tests would arm it in vain.
    if (Find(service) == nullptr) throw std::logic_error(std::string("unregistered host service '") + service + "'");
    counted = state.counts.emplace(service, 0).first;
    state.order.emplace_back(service);
  }
  long const call = ++counted->second;
  auto armed = state.armed.find(service);
  if (armed == state.armed.end()) return std::nullopt;
  bool const hit = armed->second.mode == Mode::Once ? call == armed->second.nth : call >= armed->second.nth;
  if (!hit) return std::nullopt;
  if (armed->second.raises) {
    throw QORHostError((std::string("host error raised by ") + service + ", call " + std::to_string(call)).c_str());
  }
  return armed->second.answer;
}

void QORSimFaults::Reset() {
  State() = FaultState{};
  active_ = false;
  script_ = nullptr;
}
