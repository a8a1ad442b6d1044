/// \file
/// The host interface QORIVrmObject and its handle QORIVrmObject_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// A PLM object whose attributes the knowledge engine can read and write
/// (see QORPLMEditorServices::SetAttributes).
class QOR_HOST_API QORIVrmObject : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIVrmObject)
};

QOR_DEFINE_IID(QORIVrmObject);
/// A handle on QORIVrmObject, built from any handle or pointer: null when the
/// object does not offer QORIVrmObject (interface id IID_QORIVrmObject).
using QORIVrmObject_var = QORHandle<QORIVrmObject>;
