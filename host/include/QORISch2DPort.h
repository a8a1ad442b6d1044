// A port of a 2D schematic.
#pragma once

#include "QORHandle.h"

class QORIDifPort;

class QORISch2DPort : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DPort)

 public:
  // Writes the diagram port behind the schematic port into *port, with one
  // reference for the caller; null (and E_FAIL) when there is none.
  virtual HRESULT GetDifPort(QORIDifPort** port) = 0;
};

QOR_DEFINE_IID(QORISch2DPort);
using QORISch2DPort_var = QORHandle<QORISch2DPort>;
