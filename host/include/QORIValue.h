// A value of the knowledge engine.
#pragma once

#include "QORHandle.h"
#include "QORString.h"

class QORIValue : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIValue)

 public:
  // The value as the host displays it.
  virtual QORUnicodeString Show() const = 0;
};

QOR_DEFINE_IID(QORIValue);
using QORIValue_var = QORHandle<QORIValue>;
