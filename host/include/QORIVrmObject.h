// A PLM object whose attributes the knowledge engine can read and write
// (see QORPLMEditorServices::SetAttributes).
#pragma once

#include "QORHandle.h"

class QORIVrmObject : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIVrmObject)
};

QOR_DEFINE_IID(QORIVrmObject);
using QORIVrmObject_var = QORHandle<QORIVrmObject>;
