// A routable object that a schematic route can represent (a cable, a pipe
// line...), before any route exists for it.
#pragma once

#include "QORHandle.h"

class QORISchRepresentedRoutable : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISchRepresentedRoutable)

 public:
  // The routable's kind name, which selects the creation settings.
  virtual char const* GetRoutableKind() = 0;
};

QOR_DEFINE_IID(QORISchRepresentedRoutable);
using QORISchRepresentedRoutable_var = QORHandle<QORISchRepresentedRoutable>;
