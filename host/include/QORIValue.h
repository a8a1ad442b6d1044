/// \file
/// The host interface QORIValue and its handle QORIValue_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORString.h"

/// A value of the knowledge engine.
class QOR_HOST_API QORIValue : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIValue)

 public:
  /// The value as the host displays it.
  virtual QORUnicodeString Show() const = 0;
};

QOR_DEFINE_IID(QORIValue);
/// A handle on QORIValue, built from any handle or pointer: null when the
/// object does not offer QORIValue (interface id IID_QORIValue).
using QORIValue_var = QORHandle<QORIValue>;
