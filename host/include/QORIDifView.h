// A diagram view: a sheet of a functional or logical diagram, or of a 2D
// schematic, that shows a component of the PLM model.
#pragma once

#include "QORHandle.h"

class QORIDifView : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifView)
};

QOR_DEFINE_IID(QORIDifView);
using QORIDifView_var = QORHandle<QORIDifView>;
