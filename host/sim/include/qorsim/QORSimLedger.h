// The live-object ledger of the simulated host, as tests see it.
//
// Every QORBaseUnknown counts itself in at construction and out at
// destruction. A test notes LiveObjects() at its start and expects the same
// value at its end: whatever it made has been released.
#pragma once

class QORMetaClass;

class QORSimLedger {
 public:
  static long LiveObjects() noexcept;
  static long CreatedObjects() noexcept;
  // How many times fct_RetrieveMetaObject was called for `className`.
  static long MetaObjectRetrievals(char const* className);
  static QORMetaClass* FindMetaObject(char const* className);
};
