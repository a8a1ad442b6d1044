/// \file
/// The host services QORSchSymbolViewServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORIDifSymbol;

/// View services of schematic symbols.
class QOR_HOST_API QORSchSymbolViewServices {
 public:
  /// Moves (x, y), active view, to the symbol's valid connection point nearest
  /// to it. `flag` 1 allows any point of the symbol's outline; `gridSetting`
  /// non-zero keeps the result on the grid.
  /// On failure: `x`, `y` unchanged.
  [[nodiscard]] static HRESULT CheckAndUpdateConnectionPointPosition(QORHandle<QORIDifSymbol> const& symbol, double& x,
                                                                     double& y, unsigned char flag,
                                                                     unsigned char gridSetting);
};
