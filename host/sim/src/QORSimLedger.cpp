// The ledger's record of breaches of the host's contract.
#include "qorsim/QORSimLedger.h"

#include <utility>

namespace {
std::vector<std::string>& Violations() {
  static std::vector<std::string> violations;
  return violations;
}
}  // namespace

void QORSimLedger::ReportViolation(std::string what) { Violations().push_back(std::move(what)); }

std::vector<std::string> QORSimLedger::TakeViolations() {
  std::vector<std::string> taken;
  taken.swap(Violations());
  return taken;
}
