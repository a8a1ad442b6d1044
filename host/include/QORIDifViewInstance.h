/// \file
/// The host interface QORIDifViewInstance and its handle QORIDifViewInstance_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORIDifView.h"

/// An instance of a diagram view: a view placed inside another diagram.
class QOR_HOST_API QORIDifViewInstance : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifViewInstance)

 public:
  /// The view this is an instance of; a null handle when it has none.
  virtual QORIDifView_var GetView() = 0;
};

QOR_DEFINE_IID(QORIDifViewInstance);
/// A handle on QORIDifViewInstance, built from any handle or pointer: null when
/// the object does not offer QORIDifViewInstance (interface id
/// IID_QORIDifViewInstance).
using QORIDifViewInstance_var = QORHandle<QORIDifViewInstance>;
