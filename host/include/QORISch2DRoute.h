// A route of a 2D schematic.
#pragma once

#include "QORHandle.h"

class QORIDifRoute;

class QORISch2DRoute : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DRoute)

 public:
  // Writes the diagram route behind the schematic route into *route, with one
  // reference for the caller; null (and E_FAIL) when there is none.
  virtual HRESULT GetDifRoute(QORIDifRoute** route) = 0;
};

QOR_DEFINE_IID(QORISch2DRoute);
using QORISch2DRoute_var = QORHandle<QORISch2DRoute>;
