// Armed faults and call counts.
#include "qorsim/QORSimFaults.h"

#include <map>

namespace {
struct Fault {
  long nth = 0;
  QORSimFaults::Mode mode = QORSimFaults::Mode::Once;
};

struct FaultState {
  std::map<std::string, Fault, std::less<>> armed;
  std::map<std::string, long, std::less<>> counts;
  std::vector<std::string> order;
};

FaultState& State() {
  static FaultState state;
  return state;
}
}  // namespace

void QORSimFaults::FailCall(char const* service, long nth, Mode mode) {
  FaultState& state = State();
  state.armed[service] = Fault{nth, mode};
  // Counted from now; the service is listed even before its first call.
  if (state.counts.find(service) == state.counts.end()) state.order.emplace_back(service);
  state.counts[service] = 0;
  active_ = true;
}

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

bool QORSimFaults::ShouldFailSlow(char const* service) {
  FaultState& state = State();
  auto counted = state.counts.find(service);
  if (counted == state.counts.end()) {
    counted = state.counts.emplace(service, 0).first;
    state.order.emplace_back(service);
  }
  long const call = ++counted->second;
  auto armed = state.armed.find(service);
  if (armed == state.armed.end()) return false;
  if (armed->second.mode == Mode::Once) return call == armed->second.nth;
  return call >= armed->second.nth;
}

void QORSimFaults::Reset() {
  State() = FaultState{};
  active_ = false;
}
