// View services of schematic symbols: where on a symbol a connection may
// attach. Any point of the outline is a connection point; the fixed ones are
// the middles of the four sides.
#include "QORSchSymbolViewServices.h"

#include <cmath>

#include "QORGridSnap.h"
#include "QORIDifSymbol.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

namespace {

double Clamp(double value, double low, double high) { return value < low ? low : (value > high ? high : value); }

using qorhost_grid::SnapWithin;

struct Candidate {
  double x;
  double y;
};

// The position of the nearest of `candidates` to (x, y); the first one wins a tie.
int Nearest(Candidate const* candidates, int count, double x, double y) {
  int best = 0;
  double bestDistance = std::hypot(candidates[0].x - x, candidates[0].y - y);
  for (int i = 1; i < count; ++i) {
    double const distance = std::hypot(candidates[i].x - x, candidates[i].y - y);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The point of the box outline nearest to (x, y), its coordinate along the
// side snapped to the grid when `onGrid`. Sides in tie order: left, right,
// bottom, top.
Candidate NearestOnOutline(QORSimDifSymbol const& box, double x, double y, bool onGrid) {
  double const alongY = Clamp(y, box.minY, box.maxY);
  double const alongX = Clamp(x, box.minX, box.maxX);
  Candidate const onSides[] = {{box.minX, alongY}, {box.maxX, alongY}, {alongX, box.minY}, {alongX, box.maxY}};
  int const side = Nearest(onSides, 4, x, y);
  Candidate result = onSides[side];
  if (!onGrid) return result;
  if (side < 2) {
    result.y = SnapWithin(result.y, box.minY, box.maxY);
  } else {
    result.x = SnapWithin(result.x, box.minX, box.maxX);
  }
  return result;
}

}  // namespace

HRESULT QORSchSymbolViewServices::CheckAndUpdateConnectionPointPosition(QORHandle<QORIDifSymbol> const& symbol,
                                                                        double& x, double& y, unsigned char flag,
                                                                        unsigned char gridSetting) {
  QORSimJournal::Call("CheckAndUpdateConnectionPointPosition", symbol, x, y, flag, gridSetting);
  QORSimCall const call("CheckAndUpdateConnectionPointPosition");
  if (call.Fails()) return call.Fail(x, y);
  auto const* box = dynamic_cast<QORSimDifSymbol const*>(symbol.GetPointer());
  if (box == nullptr) return call.Answer(E_FAIL, x, y);
  Candidate moved{};
  if (flag == 1) {
    moved = NearestOnOutline(*box, x, y, gridSetting != 0);
  } else {
    double const midX = (box->minX + box->maxX) * 0.5;
    double const midY = (box->minY + box->maxY) * 0.5;
    Candidate const middles[] = {{box->minX, midY}, {box->maxX, midY}, {midX, box->minY}, {midX, box->maxY}};
    moved = middles[Nearest(middles, 4, x, y)];
  }
  x = moved.x;
  y = moved.y;
  return call.Answer(S_OK, x, y);
}
