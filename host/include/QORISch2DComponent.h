/// \file
/// The host interface QORISch2DComponent and its handle QORISch2DComponent_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORIDifSymbol;

/// A component of a 2D schematic.
class QOR_HOST_API QORISch2DComponent : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DComponent)

 public:
  /// Writes the component's diagram symbol into *symbol, with one reference
  /// for the caller; null (and E_FAIL) when there is none.
  /// On failure: `symbol` written (null).
  [[nodiscard]] virtual HRESULT GetDifSymbol(QORIDifSymbol** symbol) = 0;
};

QOR_DEFINE_IID(QORISch2DComponent);
/// A handle on QORISch2DComponent, built from any handle or pointer: null when
/// the object does not offer QORISch2DComponent (interface id
/// IID_QORISch2DComponent).
using QORISch2DComponent_var = QORHandle<QORISch2DComponent>;
