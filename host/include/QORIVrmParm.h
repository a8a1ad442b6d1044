/// \file
/// The host interface QORIVrmParm and its handle QORIVrmParm_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORListVal.h"
#include "QORVrm.h"

/// A knowledge parameter: one attribute of a PLM object as the knowledge
/// engine sees it. A parameter that has a value also offers QORIValue.
class QOR_HOST_API QORIVrmParm : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIVrmParm)

 public:
  /// The name of the attribute, as the PLM object knows it. The text is the
  /// parameter's: valid as long as the parameter lives; copy it to keep it.
  virtual char const* GetName() const = 0;
  /// Yes when the attribute discriminates the object's type: its value decides
  /// which other attributes the object has, so it is written after them.
  virtual QORVrm::Boolean IsDiscriminant() const = 0;
};

QOR_DEFINE_IID(QORIVrmParm);
/// A handle on QORIVrmParm, built from any handle or pointer: null when the
/// object does not offer QORIVrmParm (interface id IID_QORIVrmParm).
using QORIVrmParm_var = QORHandle<QORIVrmParm>;
/// A 1-based list of parameter handles.
using QORListValQORIVrmParm_var = QORListVal<QORIVrmParm_var>;
