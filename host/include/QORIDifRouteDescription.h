/// \file
/// The host interface QORIDifRouteDescription and its handle QORIDifRouteDescription_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORListVal.h"

/// The description of a diagram route: its kind and its coordinates.
class QOR_HOST_API QORIDifRouteDescription : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifRouteDescription)

 public:
  /// The route's kind: 1 orthogonal, 2 free (spline), 3 angled.
  virtual int GetKind() = 0;
  /// Appends the route's points as X, Y pairs, relative to the view position
  /// (add the view position to get active-sheet coordinates).
  /// On failure: `coordinates` written (what it held, then what the host
  /// could append).
  [[nodiscard]] virtual HRESULT GetCoordinates(QORRawColldouble& coordinates) = 0;
};

QOR_DEFINE_IID(QORIDifRouteDescription);
/// A handle on QORIDifRouteDescription, built from any handle or pointer: null
/// when the object does not offer QORIDifRouteDescription (interface id
/// IID_QORIDifRouteDescription).
using QORIDifRouteDescription_var = QORHandle<QORIDifRouteDescription>;
