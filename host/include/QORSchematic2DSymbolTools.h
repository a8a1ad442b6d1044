/// \file
/// The host services QORSchematic2DSymbolTools.
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORIDifSymbol;

/// Symbol tools of the 2D schematic editor.
class QOR_HOST_API QORSchematic2DSymbolTools {
 public:
  /// The symbol's bounding box, active view: smallest X, largest X, smallest Y,
  /// largest Y. E_FAIL and nothing written for a null symbol.
  [[nodiscard]] static HRESULT GetSymbolBoundingBox(QORHandle<QORIDifSymbol> const& symbol, double& minX, double& maxX,
                                                    double& minY, double& maxY);
};
