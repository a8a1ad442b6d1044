// The instance through which an FL type exposes its content in a diagram.
// It is a class of the meta-class system as well as an interface, so that a
// path can be cut at it by class name (QORPathElement::GetSubPath with
// ClassName()).
#pragma once

#include "QORHandle.h"

class QORIFLTypeExpositionInstance : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORIFLTypeExpositionInstance)
};

QOR_DEFINE_IID(QORIFLTypeExpositionInstance);
using QORIFLTypeExpositionInstance_var = QORHandle<QORIFLTypeExpositionInstance>;
