// The registry of answerable host services, the armed answers and the call
// counts.
#include "qorsim/QORSimFaults.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>

#include "QORHostError.h"

namespace {

struct Service {
  char const* name;
  QORSimAnswerKind kind;
  std::vector<char const*> outputs;  // in the order an answer's values fill them
  // What a failure leaves in those outputs: what the published header says.
  QORSimAfterFailure afterFailure = QORSimAfterFailure::Unchanged;
};

using Kind = QORSimAnswerKind;
using After = QORSimAfterFailure;

// Every host service whose answer a test may choose. Overloads that differ in
// what they write carry their form in the name.
std::vector<Service> const& Registry() {
  static std::vector<Service> const services = {
      {"CheckAndUpdateConnectionPointPosition", Kind::Status, {"x", "y"}},
      {"CheckSchRouteAngledModeCreationSetting", Kind::Value, {"result"}},
      {"CheckSchRouteAngledModeEditionSetting", Kind::Value, {"result"}},
      {"CheckViewForLinkedRef", Kind::Status, {}},
      {"ChangeComponentState", Kind::Status, {}},
      {"ConvertCoordinatesFromActiveSheetToActiveView", Kind::Status, {"x", "y"}},
      {"ConvertCoordinatesFromActiveViewToActiveSheet", Kind::Status, {"x", "y"}},
      {"ConvertPointGlobalToReference", Kind::Status, {"x", "y"}},
      {"ConvertPointReferenceToGlobal", Kind::Status, {"x", "y", "z"}},
      {"GetAllConnectedReferences", Kind::Status, {}, After::Written},
      {"GetAnchorDirection", Kind::Status, {"direction"}},
      {"GetAnchorPoint", Kind::Status, {"x", "y"}},
      {"GetComponent", Kind::Status, {}, After::Written},
      {"GetConnections", Kind::Status, {}, After::Written},
      {"GetCoordinates", Kind::Status, {}, After::Written},
      {"GetCurrentLayout", Kind::Object, {}},
      {"GetCurrentWindow", Kind::Object, {}},
      {"GetDefaultOrientationInSymbol", Kind::Status, {"orientationX", "orientationY"}},
      {"GetDifPort", Kind::Status, {}, After::Written},
      {"GetDifRoute", Kind::Status, {}, After::Written},
      {"GetDifSymbol", Kind::Status, {}, After::Written},
      {"GetExtent", Kind::Status, {"xMin", "xMax", "yMin", "yMax"}},
      {"GetIDsOfNames", Kind::Status, {"ids"}, After::Unspecified},
      {"GetListOfAttributes", Kind::Status, {}, After::Written},
      {"GetListOfModifiedAttributes", Kind::Status, {}, After::Written},
      {"GetMinimizeStatus", Kind::Value, {"result"}},
      {"GetNearestGridPointsOnLine", Kind::Status, {"x", "y"}},
      {"GetOrientationAtRouteExtremityJunction", Kind::Status, {"orientationX", "orientationY"}},
      {"GetParameter", Kind::Status, {}, After::Written},
      {"GetPoint", Kind::Status, {"x", "y", "direction"}},
      {"GetPortOrientationInCtx", Kind::Status, {"x", "y"}},
      {"GetPortPositionInCtx", Kind::Status, {"x", "y"}},
      {"GetPositionSnapToGrid(limits)", Kind::Value, {"result", "x", "y"}},
      {"GetPositionSnapToGrid(pointers)", Kind::Value, {"result", "x", "y"}},
      {"GetPresentedObject", Kind::Status, {}, After::Written},
      {"GetProjectedPointForAngledRoute", Kind::Status, {"x", "y"}},
      {"GetRouteDescription", Kind::Status, {}, After::Written},
      {"GetScalingInstanceReference", Kind::Status, {"scaleX", "scaleY"}},
      {"GetSelectedObject", Kind::Status, {}, After::Written},
      {"GetSnapGrid", Kind::Status, {"snap"}},
      {"GetSnappedProjectedPointOnDifRoute", Kind::Status, {"x", "y"}},
      {"GetSubPath", Kind::Object, {}},
      {"GetSymbol", Kind::Status, {}, After::Written},
      {"GetSymbolBoundingBox", Kind::Status, {"minX", "maxX", "minY", "maxY"}},
      {"GetTypeInfo", Kind::Status, {}, After::Written},
      {"GetTypeInfoCount", Kind::Status, {"count"}, After::Written},
      {"GetViewObject", Kind::Status, {}, After::Written},
      {"GetViewPosition", Kind::Status, {"x", "y"}},
      {"GiveOccurenceFromPLMObject", Kind::Object, {}},
      {"Invoke", Kind::Status, {"argError"}, After::Unspecified},
      {"IsRouteExtremityOrientationToBeManaged", Kind::Value, {"result"}},
      {"IsStraightCnxAsDefaultType", Kind::Value, {"result"}},
      {"ModifyLastPoint", Kind::Status, {}},
      {"ModifyPoint", Kind::Status, {}},
      {"PrecheckPath", Kind::Object, {}},
      {"ProjectPointOnAngle", Kind::Status, {"x", "y"}},
      {"QORMathLine2D::Set", Kind::Status, {}},
      {"QORPolylinePreviewWrapper::new", Kind::Object, {}},
      {"QueryInterface", Kind::Status, {}, After::Written},
      {"RegisterAutoRoutingPreview", Kind::Status, {}, After::Written},
      {"SendObject", Kind::Object, {}},
      {"SetAttributes", Kind::Status, {}},
      {"UnregisterAutoRoutingPreview", Kind::Status, {}},
      {"UpdatePreview", Kind::Status, {}},
      {"UseAutoRoutingForNewConnection", Kind::Status, {"autoRoute"}},
  };
  return services;
}

// The registered services whose published headers declare them noexcept:
// the host promises they never raise, so a raise is not theirs to arm.
bool NeverRaises(std::string_view name) {
  static constexpr std::string_view kNoexcept[] = {"GetPoint", "ModifyLastPoint", "ModifyPoint", "QORMathLine2D::Set",
                                                   "QORPolylinePreviewWrapper::new"};
  return std::find(std::begin(kNoexcept), std::end(kNoexcept), name) != std::end(kNoexcept);
}

Service const* Find(std::string_view name) {
  for (Service const& service : Registry()) {
    if (name == service.name) return &service;
  }
  return nullptr;
}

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
  if (found.kind == Kind::Status && !QORFailed(status)) {
    throw std::invalid_argument(std::string("a failure of ") + found.name + " needs a failing status");
  }
  // Poison only where the header leaves the outputs unspecified.
  bool const poisons = writes && found.afterFailure == After::Unspecified;
  Arm(found, nth, mode, QORSimArmedAnswer{true, poisons, status, {}});
}
}  // namespace

bool QORSimFaults::active_ = false;
int QORSimFaults::unarmed_ = 0;

void QORSimFaults::FailCall(char const* service, long nth, Mode mode, HRESULT status) {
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
  if (found.kind == Kind::Value && status != S_OK) {
    throw std::invalid_argument(std::string(found.name) + " answers a value, not a status");
  }
  Arm(found, nth, mode, QORSimArmedAnswer{false, false, status, std::move(values)});
  active_ = true;
}

void QORSimFaults::RaiseCall(char const* service, long nth, Mode mode) {
  Service const& found = Require(service);
  if (NeverRaises(found.name)) throw std::invalid_argument(std::string(found.name) + " never raises: it is noexcept");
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

bool QORSimFaults::MayRaise(char const* service) { return !NeverRaises(Require(service).name); }

void QORSimFaults::StartCounting() {
  State().counts.clear();
  State().order.clear();
  active_ = true;
}

long QORSimFaults::CallCount(char const* service) {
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
}
