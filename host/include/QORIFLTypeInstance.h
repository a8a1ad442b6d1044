// An instance of a functional/logical type, as it appears in a picked path
// when the FL interface-typing (FLITF) navigation shows types inside their
// instances.
#pragma once

#include "QORHandle.h"

class QORIFLTypeInstance : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIFLTypeInstance)
  // Published as a marker: whether a path element is a type instance is what
  // callers ask; the type's own operations are not part of this surface.
};

QOR_DEFINE_IID(QORIFLTypeInstance);
using QORIFLTypeInstance_var = QORHandle<QORIFLTypeInstance>;
