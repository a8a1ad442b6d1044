// A diagram symbol: the drawn shape of a component. The schematic symbol
// tools and services read its geometry.
#pragma once

#include "QORHandle.h"

class QORIDifSymbol : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifSymbol)

 public:
  // The symbol's name in its catalogue.
  virtual char const* GetSymbolName() = 0;
};

QOR_DEFINE_IID(QORIDifSymbol);
using QORIDifSymbol_var = QORHandle<QORIDifSymbol>;
