/// \file
/// The host services QORSchematic2DViewServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORIDifView.h"
#include "QORListVal.h"

/// Services of the 2D schematic and diagram editors about their views.
class QOR_HOST_API QORSchematic2DViewServices {
 public:
  /// Sets `result` to the reference of `references` that `view` is linked to
  /// (the reference that aggregates the view as one of its representations).
  /// `result` is left as it is when none is; that is no failure. E_INVALIDARG
  /// for a null view.
  /// On failure: `result` unchanged.
  [[nodiscard]] static HRESULT CheckViewForLinkedRef(QORIDifView_var view, QORListValQORBaseUnknown_var references,
                                                     QORBaseUnknown_var& result);
};
