// The test seam of the platform interface, the same on every system: what
// the platform files tell of the calls that change the disk.
#include <utility>

#include "Platform.h"

namespace replay::platform {
namespace {

CallObserver& Observer() {
  static CallObserver observer;
  return observer;
}

}  // namespace

void ObserveCalls(CallObserver observer) { Observer() = std::move(observer); }

void TellCall(char const* call, std::string const& name, std::string const& to) {
  if (Observer()) Observer()(call, name, to);
}

}  // namespace replay::platform
