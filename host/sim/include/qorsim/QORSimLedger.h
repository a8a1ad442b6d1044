// The live-object ledger of the simulated host, as tests see it.
//
// Every QORBaseUnknown counts itself in at construction and out at
// destruction. A test notes LiveObjects() at its start and expects the same
// value at its end: whatever it made has been released.
//
// Misuse that a real host leaves undefined, the simulation catches: a
// Release beyond the references held, and any reference-counting call on an
// object already destroyed (freed objects wait in a quarantine with a dead
// mark), print a diagnostic and abort, in every build.
//
// The ledger also keeps the breaches of the host's contract the simulation
// saw: a window closed while an agent was registered with its auto-routing
// preview, an unregistration that no registration preceded. A test expects
// none at its end.
#pragma once

#include <string>
#include <vector>

#include "QORHostExport.h"

class QORMetaClass;

class QOR_HOST_API QORSimLedger {
 public:
  static long LiveObjects() noexcept;
  // How many times fct_RetrieveMetaObject was called for `className`.
  static long MetaObjectRetrievals(char const* className);

  static void ReportViolation(std::string what);
  // The breaches reported since the last call, in order; the ledger forgets them.
  static std::vector<std::string> TakeViolations();
};
