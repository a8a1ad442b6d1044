// The schematic editor's view-space tools: the sheet/view conversions of the
// host state's transform, the projection of a point on a route angle, and the
// nearest grid point on a line.
#include <cmath>

#include "QORSchematic2DGraphTools.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

namespace {

// Moves points for the schematic editor: between sheet and view, onto a ray at a stepped angle, or
// to where a line crosses a nearby grid line. Each method changes the caller's point in place and
// journals the incoming values first, since they are overwritten later. The transform and the grid
// pitch are read from the host state during the call, so a change there takes effect on the next
// one.
constexpr double kDegreesToRadians = QORPI / 180.0;

// The multiple of `angle` degrees nearest to `heading` (radians). An angle of
// 0 puts no step on the heading; a negative one steps as its opposite does.
double HeadingOnAngle(double heading, int angle) {
  // Leaving here also keeps a step of 0 out of the division below.
  if (angle == 0) return heading;
  double const step = std::fabs(static_cast<double>(angle));
  // The rounding works in degrees: a heading of 50 with a step of 45 is 1.11 steps, rounds to 1
  // and gives 45, which is then turned back into radians.
  return std::round(heading / kDegreesToRadians / step) * step * kDegreesToRadians;
}

// NaN fails the first comparison, so it counts as no grid, like a zero, negative or infinite
// pitch.
bool HasGrid(double pitch) { return pitch > 0.0 && std::isfinite(pitch); }

// Keeps `best` as the candidate nearest to `point`.
void TakeIfNearer(QORMathPoint2D const& candidate, QORMathPoint2D const& point, QORMathPoint2D& best,
                  double& bestDistance) {
  double const distance = point.DistanceTo(candidate);
  // Strictly nearer: on a tie the candidate taken earlier stays, and a NaN distance is not taken.
  if (distance < bestDistance) {
    best = candidate;
    bestDistance = distance;
  }
}

}  // namespace

HRESULT QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(QORMathPoint2D* point) {
  QORSimJournal::Call("ConvertCoordinatesFromActiveSheetToActiveView", point != nullptr ? point->GetX() : 0.0,
                      point != nullptr ? point->GetY() : 0.0);
  auto const work = [point] {
    if (point == nullptr) return E_INVALIDARG;
    QORSimSheetToView const& t = QORSimHost::State().sheetToView;
    point->SetCoord(point->GetX() * t.scaleX + t.offsetX, point->GetY() * t.scaleY + t.offsetY);
    return S_OK;
  };
  return QORSimAnswered("ConvertCoordinatesFromActiveSheetToActiveView", work, point);
}

HRESULT QORSchematic2DGraphTools::ConvertCoordinatesFromActiveViewToActiveSheet(QORMathPoint2D* point) {
  QORSimJournal::Call("ConvertCoordinatesFromActiveViewToActiveSheet", point != nullptr ? point->GetX() : 0.0,
                      point != nullptr ? point->GetY() : 0.0);
  auto const work = [point] {
    if (point == nullptr) return E_INVALIDARG;
    QORSimSheetToView const& t = QORSimHost::State().sheetToView;
    // Undoes the sheet-to-view step in reverse order, offset before scale: with scale 2 and offset
    // 10, sheet x 3 becomes 16 in the view and (16 - 10) / 2 = 3 here. It relies on non-zero
    // scales.
    point->SetCoord((point->GetX() - t.offsetX) / t.scaleX, (point->GetY() - t.offsetY) / t.scaleY);
    return S_OK;
  };
  return QORSimAnswered("ConvertCoordinatesFromActiveViewToActiveSheet", work, point);
}

HRESULT QORSchematic2DGraphTools::ProjectPointOnAngle(QORMathPoint2D const& previous, int angle,
                                                      QORMathPoint2D& point) {
  QORSimJournal::Call("ProjectPointOnAngle", previous.GetX(), previous.GetY(), angle, point.GetX(), point.GetY());
  QORSimCall const call("ProjectPointOnAngle");
  if (call.Fails()) return call.Fail(point);
  double const dx = point.GetX() - previous.GetX();
  double const dy = point.GetY() - previous.GetY();
  // A point on `previous` has no heading to round, so it stays put and the call still succeeds.
  if (dx == 0.0 && dy == 0.0) return call.Answer(S_OK, point);
  double const heading = HeadingOnAngle(std::atan2(dy, dx), angle);
  double const ux = std::cos(heading);
  double const uy = std::sin(heading);
  // The dot product with the unit direction is the distance along the ray. From (0, 0) with angle
  // 90, point (3, 1) heads at about 18 degrees, which rounds to 0, and lands on (3, 0).
  double const along = std::fmax(0.0, dx * ux + dy * uy);  // a ray: nothing behind `previous`
  point.SetCoord(previous.GetX() + along * ux, previous.GetY() + along * uy);
  return call.Answer(S_OK, point);
}

HRESULT QORSchematic2DGraphTools::GetNearestGridPointsOnLine(QORMathLine2D line, QORMathPoint2D& point) {
  QORMathPoint2D const a = line.GetOrigin();
  QORMathPoint2D const b = line.GetEnd();
  QORSimJournal::Call("GetNearestGridPointsOnLine", a.GetX(), a.GetY(), b.GetX(), b.GetY(), point.GetX(), point.GetY());
  QORSimCall const call("GetNearestGridPointsOnLine");
  if (call.Fails()) return call.Fail(point);
  double const pitch = static_cast<double>(QORSimHost::State().gridPitch);
  if (!HasGrid(pitch)) return call.Answer(S_OK, point);
  double const dx = b.GetX() - a.GetX();
  double const dy = b.GetY() - a.GetY();
  // If the line's two ends coincide, neither block below runs and the point keeps its place.
  QORMathPoint2D best = point;
  double bestDistance = INFINITY;
  if (dx != 0.0) {
    // The grid values on either side of the point: x = 7 with pitch 5 tries 5 and 10. On a grid
    // value both are the same.
    for (double gridX : {std::floor(point.GetX() / pitch) * pitch, std::ceil(point.GetX() / pitch) * pitch}) {
      // t is not limited to 0 to 1, so a crossing beyond the line's origin or end counts too.
      double const t = (gridX - a.GetX()) / dx;
      TakeIfNearer({gridX, a.GetY() + t * dy}, point, best, bestDistance);
    }
  }
  // These crossings compete with those above for the same `best`, so the nearest over both axes
  // wins.
  if (dy != 0.0) {
    for (double gridY : {std::floor(point.GetY() / pitch) * pitch, std::ceil(point.GetY() / pitch) * pitch}) {
      double const t = (gridY - a.GetY()) / dy;
      TakeIfNearer({a.GetX() + t * dx, gridY}, point, best, bestDistance);
    }
  }
  point = best;
  return call.Answer(S_OK, point);
}
