// Fault injection in the simulated host.
//
// A host service that can fail asks ShouldFail with its name on every call.
// A test arms a fault with FailCall: the nth call of that service from then
// on fails (once, or that call and every later one). With nothing armed and
// counting off, ShouldFail costs one test of a flag.
#pragma once

#include <string>
#include <vector>

class QORSimFaults {
 public:
  enum class Mode { Once, FromThenOn };

  // Makes the nth call (from 1) of `service`, counted from now, fail.
  static void FailCall(char const* service, long nth, Mode mode = Mode::Once);
  // Counts the calls of every service that asks, without failing any.
  static void StartCounting();
  // Calls of `service` counted since the last Reset, FailCall or StartCounting.
  static long CallCount(char const* service);
  // The services that asked since counting started, in first-call order.
  static std::vector<std::string> CountedServices();
  // True when this call of `service` is to fail. Counts the call while armed
  // or counting.
  static bool ShouldFail(char const* service);
  static void Reset();
  static bool IsActive() noexcept { return active_; }

 private:
  static bool ShouldFailSlow(char const* service);
  static inline bool active_ = false;
};

inline bool QORSimFaults::ShouldFail(char const* service) {
  if (!active_) return false;
  return ShouldFailSlow(service);
}
