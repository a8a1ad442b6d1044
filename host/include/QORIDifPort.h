// A port of a diagram symbol.
#pragma once

#include "QORHandle.h"
#include "QORListVal.h"

class QORIDifPort : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifPort)

 public:
  // Appends the objects connected at the port (routes, for instance).
  virtual HRESULT GetConnections(QORListValQORBaseUnknown_var& connections) = 0;
};

QOR_DEFINE_IID(QORIDifPort);
using QORIDifPort_var = QORHandle<QORIDifPort>;
