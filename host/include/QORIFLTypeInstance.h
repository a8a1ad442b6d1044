/// \file
/// The host interface QORIFLTypeInstance and its handle QORIFLTypeInstance_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// An instance of a functional/logical type, as it appears in a picked path
/// when the FL interface-typing (FLITF) navigation shows types inside their
/// instances.
///
/// Published as a marker: whether a path element is a type instance is what
/// callers ask; the type's own operations are not part of this surface.
class QOR_HOST_API QORIFLTypeInstance : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIFLTypeInstance)
};

QOR_DEFINE_IID(QORIFLTypeInstance);
/// A handle on QORIFLTypeInstance, built from any handle or pointer: null when
/// the object does not offer QORIFLTypeInstance (interface id
/// IID_QORIFLTypeInstance).
using QORIFLTypeInstance_var = QORHandle<QORIFLTypeInstance>;
