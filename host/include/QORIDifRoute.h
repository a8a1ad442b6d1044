// A diagram route: the drawn path of a connection. Its geometry is read
// through its description (QORIDifRouteDescription) and the schematic graph
// tools.
#pragma once

#include "QORHandle.h"

class QORIDifRoute : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifRoute)

 public:
  // The number of points of the route.
  virtual int GetNumberOfPoints() = 0;
};

QOR_DEFINE_IID(QORIDifRoute);
using QORIDifRoute_var = QORHandle<QORIDifRoute>;
