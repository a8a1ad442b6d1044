/// \file
/// The host class and interface QORIFLTypeExpositionInstance and its handle.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// The instance through which an FL type exposes its content in a diagram.
/// It is a class of the meta-class system as well as an interface, so that a
/// path can be cut at it by class name (QORPathElement::GetSubPath with
/// ClassName(), which QOR_DECLARE_CLASS declares).
class QOR_HOST_API QORIFLTypeExpositionInstance : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORIFLTypeExpositionInstance)
};

QOR_DEFINE_IID(QORIFLTypeExpositionInstance);
/// A handle on QORIFLTypeExpositionInstance: null when the object does not
/// offer it (interface id IID_QORIFLTypeExpositionInstance).
using QORIFLTypeExpositionInstance_var = QORHandle<QORIFLTypeExpositionInstance>;
