// An instance of a diagram view: a view placed inside another diagram.
#pragma once

#include "QORHandle.h"
#include "QORIDifView.h"

class QORIDifViewInstance : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifViewInstance)

 public:
  // The view this is an instance of; a null handle when it has none.
  virtual QORIDifView_var GetView() = 0;
};

QOR_DEFINE_IID(QORIDifViewInstance);
using QORIDifViewInstance_var = QORHandle<QORIDifViewInstance>;
