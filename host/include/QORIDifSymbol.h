/// \file
/// The host interface QORIDifSymbol and its handle QORIDifSymbol_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// A diagram symbol: the drawn shape of a component. The schematic symbol
/// tools and services read its geometry.
class QOR_HOST_API QORIDifSymbol : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifSymbol)

 public:
  /// The symbol's name in its catalogue. The text is the symbol's: valid as
  /// long as the symbol lives and is not renamed; copy it to keep it.
  virtual char const* GetSymbolName() = 0;
};

QOR_DEFINE_IID(QORIDifSymbol);
/// A handle on QORIDifSymbol, built from any handle or pointer: null when the
/// object does not offer QORIDifSymbol (interface id IID_QORIDifSymbol).
using QORIDifSymbol_var = QORHandle<QORIDifSymbol>;
