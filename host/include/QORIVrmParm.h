// A knowledge parameter: one attribute of a PLM object as the knowledge
// engine sees it. A parameter that has a value also offers QORIValue.
#pragma once

#include "QORHandle.h"
#include "QORListVal.h"
#include "QORVrm.h"

class QORIVrmParm : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIVrmParm)

 public:
  // The name of the attribute, as the PLM object knows it.
  virtual char const* GetName() const = 0;
  // Yes when the attribute discriminates the object's type: its value decides
  // which other attributes the object has, so it is written after them.
  virtual QORVrm::Boolean IsDiscriminant() const = 0;
};

QOR_DEFINE_IID(QORIVrmParm);
using QORIVrmParm_var = QORHandle<QORIVrmParm>;
using QORListValQORIVrmParm_var = QORListVal<QORIVrmParm_var>;
