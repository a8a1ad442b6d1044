/// \file
/// The host interface QORIDifView and its handle QORIDifView_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// A diagram view: a sheet of a functional or logical diagram, or of a 2D
/// schematic, that shows a component of the PLM model.
class QOR_HOST_API QORIDifView : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifView)
};

QOR_DEFINE_IID(QORIDifView);
/// A handle on QORIDifView, built from any handle or pointer: null when the
/// object does not offer QORIDifView (interface id IID_QORIDifView).
using QORIDifView_var = QORHandle<QORIDifView>;
