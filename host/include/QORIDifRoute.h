/// \file
/// The host interface QORIDifRoute and its handle QORIDifRoute_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// A diagram route: the drawn path of a connection. Its geometry is read
/// through its description (QORIDifRouteDescription) and the schematic graph
/// tools.
class QOR_HOST_API QORIDifRoute : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifRoute)

 public:
  /// The number of points of the route.
  virtual int GetNumberOfPoints() = 0;
};

QOR_DEFINE_IID(QORIDifRoute);
/// A handle on QORIDifRoute, built from any handle or pointer: null when the
/// object does not offer QORIDifRoute (interface id IID_QORIDifRoute).
using QORIDifRoute_var = QORHandle<QORIDifRoute>;
