/// \file
/// The host interface QORISch2DRoute and its handle QORISch2DRoute_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORIDifRoute;

/// A route of a 2D schematic.
class QOR_HOST_API QORISch2DRoute : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DRoute)

 public:
  /// Writes the diagram route behind the schematic route into *route, with one
  /// reference for the caller; null (and E_FAIL) when there is none.
  /// On failure: `route` written (null).
  [[nodiscard]] virtual HRESULT GetDifRoute(QORIDifRoute** route) = 0;
};

QOR_DEFINE_IID(QORISch2DRoute);
/// A handle on QORISch2DRoute, built from any handle or pointer: null when the
/// object does not offer QORISch2DRoute (interface id IID_QORISch2DRoute).
using QORISch2DRoute_var = QORHandle<QORISch2DRoute>;
