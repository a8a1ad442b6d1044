/// \file
/// The host services QORSchematic2DSymbolTools.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORIDifSymbol;

/// Symbol tools of the 2D schematic editor.
class QOR_HOST_API QORSchematic2DSymbolTools {
 public:
  /// The symbol's bounding box, active view: smallest X, largest X, smallest Y,
  /// largest Y. E_FAIL for a null symbol.
  /// On failure: `minX`, `maxX`, `minY`, `maxY` unchanged.
  [[nodiscard]] static HRESULT GetSymbolBoundingBox(QORHandle<QORIDifSymbol> const& symbol, double& minX, double& maxX,
                                                    double& minY, double& maxY);
};
