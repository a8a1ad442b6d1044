/// \file
/// The host interface QORISchRepresentedRoutable and its handle QORISchRepresentedRoutable_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// A routable object that a schematic route can represent (a cable, a pipe
/// line...), before any route exists for it.
class QOR_HOST_API QORISchRepresentedRoutable : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISchRepresentedRoutable)

 public:
  /// The routable's kind name, which selects the creation settings. The text
  /// is the routable's: valid as long as the routable lives; copy it to keep
  /// it.
  virtual char const* GetRoutableKind() = 0;
};

QOR_DEFINE_IID(QORISchRepresentedRoutable);
/// A handle on QORISchRepresentedRoutable, built from any handle or pointer:
/// null when the object does not offer QORISchRepresentedRoutable (interface id
/// IID_QORISchRepresentedRoutable).
using QORISchRepresentedRoutable_var = QORHandle<QORISchRepresentedRoutable>;
