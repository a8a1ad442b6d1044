/// \file
/// What the stub host offers beyond the published headers: a count of its
/// live objects, so that a program run under it can tell that everything it
/// made was released.
#pragma once

/// The stub host's own entry points.
class QORStubHost {
 public:
  /// The host objects constructed and not yet destroyed.
  static long LiveObjects();
};
