/// \file
/// The host interface QORISch2DPort and its handle QORISch2DPort_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORIDifPort;

/// A port of a 2D schematic.
class QOR_HOST_API QORISch2DPort : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DPort)

 public:
  /// Writes the diagram port behind the schematic port into *port, with one
  /// reference for the caller; null (and E_FAIL) when there is none.
  /// On failure: `port` written (null).
  [[nodiscard]] virtual HRESULT GetDifPort(QORIDifPort** port) = 0;
};

QOR_DEFINE_IID(QORISch2DPort);
/// A handle on QORISch2DPort, built from any handle or pointer: null when the
/// object does not offer QORISch2DPort (interface id IID_QORISch2DPort).
using QORISch2DPort_var = QORHandle<QORISch2DPort>;
