// Symbol tools of the schematic editor: a symbol's box in the active view.
#include "QORSchematic2DSymbolTools.h"

#include "QORIDifSymbol.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

// Casts the symbol handle to the simulated symbol and copies its four stored limits to the caller
// as they are. An object of another type gives E_FAIL, and the work then writes none of them.
HRESULT QORSchematic2DSymbolTools::GetSymbolBoundingBox(QORHandle<QORIDifSymbol> const& symbol, double& minX,
                                                        double& maxX, double& minY, double& maxY) {
  QORSimJournal::Call("GetSymbolBoundingBox", symbol);
  auto const work = [&] {
    auto const* box = dynamic_cast<QORSimDifSymbol const*>(symbol.GetPointer());
    if (box == nullptr) return E_FAIL;
    // The outputs pair up by axis, both x limits before both y limits.
    minX = box->minX;
    maxX = box->maxX;
    minY = box->minY;
    maxY = box->maxY;
    return S_OK;
  };
  return QORSimAnswered("GetSymbolBoundingBox", work, minX, maxX, minY, maxY);
}
