/// \file
/// The host interface QORIDifPort and its handle QORIDifPort_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORListVal.h"

/// A port of a diagram symbol.
class QOR_HOST_API QORIDifPort : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifPort)

 public:
  /// Appends the objects connected at the port (routes, for instance).
  /// On failure: `connections` written (what it held, then what the host
  /// could append).
  [[nodiscard]] virtual HRESULT GetConnections(QORListValQORBaseUnknown_var& connections) = 0;
};

QOR_DEFINE_IID(QORIDifPort);
/// A handle on QORIDifPort, built from any handle or pointer: null when the
/// object does not offer QORIDifPort (interface id IID_QORIDifPort).
using QORIDifPort_var = QORHandle<QORIDifPort>;
