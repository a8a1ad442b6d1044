// The schematic graph tools that read the geometry of ports, symbols and
// routes: positions and orientations in context, route descriptions, route
// snapping and the angled-route projection.
#include <cmath>
#include <vector>

#include "QORGridSnap.h"
#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORIDifSymbol.h"
#include "QORSchematic2DGraphTools.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using qorhost_grid::SnapWithin;

// 0 and 1, read at run time: given literals, the compiler turns the clamp
// of t into branches, given values into one max and one min instruction. A
// branch there is mispredicted about every other segment of a long route,
// where the foot falls before, on or after a segment at random.
double volatile const kZero = 0.0;
double volatile const kOne = 1.0;

// The bounds of t, kZero and kOne.
struct UnitBounds {
  double zero;
  double one;
};

// The point of segment AB nearest to `point`, and its squared distance.
[[gnu::always_inline]] inline QORMathPoint2D NearestOnSegment(QORMathPoint2D const& a, QORMathPoint2D const& b,
                                                              QORMathPoint2D const& point, double& squared,
                                                              UnitBounds clamp) {
  double const dx = b.GetX() - a.GetX();
  double const dy = b.GetY() - a.GetY();
  double const length = dx * dx + dy * dy;
  // t is 0 for a segment of no length, clamped to [0, 1] otherwise (NaN
  // stays NaN), by masks rather than branches.
  double t = 0.0;
  if (length > 0.0) t = ((point.GetX() - a.GetX()) * dx + (point.GetY() - a.GetY()) * dy) / length;
  t = clamp.zero > t ? clamp.zero : t;
  t = clamp.one < t ? clamp.one : t;
  QORMathPoint2D const foot(a.GetX() + t * dx, a.GetY() + t * dy);
  double const ex = point.GetX() - foot.GetX();
  double const ey = point.GetY() - foot.GetY();
  squared = ex * ex + ey * ey;
  return foot;
}

// Moves a point lying on segment AB along it to the grid, when the segment
// follows an axis; an oblique segment leaves it.
QORMathPoint2D SnapAlongSegment(QORMathPoint2D const& a, QORMathPoint2D const& b, QORMathPoint2D const& point) {
  if (a.GetY() == b.GetY()) {
    return {SnapWithin(point.GetX(), std::fmin(a.GetX(), b.GetX()), std::fmax(a.GetX(), b.GetX())), point.GetY()};
  }
  if (a.GetX() == b.GetX()) {
    return {point.GetX(), SnapWithin(point.GetY(), std::fmin(a.GetY(), b.GetY()), std::fmax(a.GetY(), b.GetY()))};
  }
  return point;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

HRESULT QORSchematic2DGraphTools::GetPortPositionInCtx(QORHandle<QORIDifPort> const& port, double& x, double& y,
                                                       unsigned char /*flag*/) {
  QORSimJournal::Call("GetPortPositionInCtx", port);
  auto const work = [&] {
    auto const* simPort = dynamic_cast<QORSimDifPort const*>(port.GetPointer());
    if (simPort == nullptr) return E_FAIL;
    x = simPort->position.GetX();
    y = simPort->position.GetY();
    return S_OK;
  };
  return QORSimAnswered("GetPortPositionInCtx", work, x, y);
}

HRESULT QORSchematic2DGraphTools::GetPortOrientationInCtx(QORHandle<QORIDifPort> const& port, double& x, double& y,
                                                          unsigned char /*flag*/) {
  QORSimJournal::Call("GetPortOrientationInCtx", port);
  auto const work = [&] {
    auto const* simPort = dynamic_cast<QORSimDifPort const*>(port.GetPointer());
    if (simPort == nullptr) return E_FAIL;
    x = simPort->orientation.GetX();
    y = simPort->orientation.GetY();
    return S_OK;
  };
  return QORSimAnswered("GetPortOrientationInCtx", work, x, y);
}

namespace {

HRESULT DefaultOrientation(QORHandle<QORIDifSymbol> const& symbol, float x, float y, double& orientationX,
                           double& orientationY) {
  auto const* box = dynamic_cast<QORSimDifSymbol const*>(symbol.GetPointer());
  if (box == nullptr) return E_FAIL;
  // Sides in the order that wins a tie: left, right, bottom, top.
  struct Side {
    QORMathPoint2D a, b;
    double nx, ny;
  };
  Side const sides[] = {{{box->minX, box->minY}, {box->minX, box->maxY}, -1.0, 0.0},
                        {{box->maxX, box->minY}, {box->maxX, box->maxY}, 1.0, 0.0},
                        {{box->minX, box->minY}, {box->maxX, box->minY}, 0.0, -1.0},
                        {{box->minX, box->maxY}, {box->maxX, box->maxY}, 0.0, 1.0}};
  QORMathPoint2D const point(static_cast<double>(x), static_cast<double>(y));
  Side const* nearest = nullptr;
  double best = 0.0;
  for (Side const& side : sides) {
    double squared = 0.0;
    NearestOnSegment(side.a, side.b, point, squared, {kZero, kOne});
    if (nearest == nullptr || squared < best) {
      nearest = &side;
      best = squared;
    }
  }
  orientationX = nearest->nx;
  orientationY = nearest->ny;
  return S_OK;
}

}  // namespace

HRESULT QORSchematic2DGraphTools::GetDefaultOrientationInSymbol(QORHandle<QORIDifSymbol> const& symbol, float x,
                                                                float y, double& orientationX, double& orientationY) {
  QORSimJournal::Call("GetDefaultOrientationInSymbol", symbol, x, y);
  return QORSimAnswered(
      "GetDefaultOrientationInSymbol", [&] { return DefaultOrientation(symbol, x, y, orientationX, orientationY); },
      orientationX, orientationY);
}

HRESULT QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(QORHandle<QORIDifRoute> route,
                                                                     QORMathPoint2D& point) {
  QORSimJournal::Call("GetSnappedProjectedPointOnDifRoute", route, point.GetX(), point.GetY());
  QORSimCall const call("GetSnappedProjectedPointOnDifRoute");
  if (call.Fails()) return call.Fail(point);
  auto const* simRoute = dynamic_cast<QORSimDifRoute const*>(route.GetPointer());
  if (simRoute == nullptr || simRoute->points.empty()) return call.Answer(E_FAIL, point);
  std::vector<QORMathPoint2D> const& points = simRoute->points;
  // One pass: each point converted to the view once, the conversion read
  // once, as a host holding its route would do it.
  QORSimSheetToView const t = QORSimHost::State().sheetToView;
  auto const toView = [&t](QORMathPoint2D const& p) {
    return QORMathPoint2D(p.GetX() * t.scaleX + t.offsetX, p.GetY() * t.scaleY + t.offsetY);
  };
  QORMathPoint2D a = toView(points.front());
  if (points.size() == 1) {
    point = a;
    return call.Answer(S_OK, point);
  }
  UnitBounds const clamp{kZero, kOne};
  QORMathPoint2D nearest;
  QORMathPoint2D nearestA;
  QORMathPoint2D nearestB;
  double best = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    QORMathPoint2D const b = toView(points[i]);
    double squared = 0.0;
    QORMathPoint2D const foot = NearestOnSegment(a, b, point, squared, clamp);
    if (i == 1 || squared < best) {
      nearest = foot;
      nearestA = a;
      nearestB = b;
      best = squared;
    }
    a = b;
  }
  point = SnapAlongSegment(nearestA, nearestB, nearest);
  return call.Answer(S_OK, point);
}

HRESULT QORSchematic2DGraphTools::GetRouteDescription(QORHandle<QORIDifRoute> route, QORRawColldouble& coordinates,
                                                      QORBaseUnknown_var context, unsigned char flag) {
  QORSimJournal::Call("GetRouteDescription", route, context, flag);
  QORSimCall const call("GetRouteDescription");
  if (call.Fails()) return call.Fail();
  auto const* simRoute = dynamic_cast<QORSimDifRoute const*>(route.GetPointer());
  if (simRoute == nullptr) return call.Answer(E_FAIL, coordinates);
  coordinates.Reserve(coordinates.Size() + 2 * static_cast<int>(simRoute->points.size()));
  for (QORMathPoint2D const& point : simRoute->points) {
    coordinates.Append(point.GetX());
    coordinates.Append(point.GetY());
  }
  return call.Answer(S_OK, coordinates);
}

int QORSchematic2DGraphTools::GetProjectedPointForAngledRoute(QORMathPoint2D const& previous,
                                                              QORRawColldouble const& coordinates, int angle,
                                                              QORMathPoint2D& point) {
  QORSimJournal::Call("GetProjectedPointForAngledRoute", previous.GetX(), previous.GetY(), coordinates.Size(), angle,
                      point.GetX(), point.GetY());
  QORSimCall const call("GetProjectedPointForAngledRoute");
  if (call.Fails()) return call.FailCode(1, point);
  double const px = point.GetX() - previous.GetX();
  double const py = point.GetY() - previous.GetY();
  if (px == 0.0 && py == 0.0) return call.AnswerCode(1, 1, point);
  // An angle of 0 puts no step on the ray; a negative one steps as its opposite does.
  double const step = std::fabs(static_cast<double>(angle)) * QORPI / 180.0;
  double const ray = angle == 0 ? std::atan2(py, px) : std::round(std::atan2(py, px) / step) * step;
  double const dx = std::cos(ray);
  double const dy = std::sin(ray);
  bool found = false;
  QORMathPoint2D crossing;
  double best = 0.0;
  for (int k = 1; 2 * k + 2 <= coordinates.Size(); ++k) {
    double const ax = coordinates[2 * k - 1] - previous.GetX();
    double const ay = coordinates[2 * k] - previous.GetY();
    double const ex = coordinates[2 * k + 1] - coordinates[2 * k - 1];
    double const ey = coordinates[2 * k + 2] - coordinates[2 * k];
    double const denominator = Cross(dx, dy, ex, ey);
    if (denominator == 0.0 || !std::isfinite(denominator)) continue;
    double const s = Cross(ax, ay, ex, ey) / denominator;  // along the ray
    double const u = Cross(ax, ay, dx, dy) / denominator;  // along the segment
    if (!(s >= 0.0) || !(u >= 0.0 && u <= 1.0)) continue;
    QORMathPoint2D const candidate(previous.GetX() + s * dx, previous.GetY() + s * dy);
    double const distance = candidate.DistanceTo(point);
    if (!found || distance < best) {
      found = true;
      crossing = candidate;
      best = distance;
    }
  }
  if (!found) return call.AnswerCode(1, 1, point);
  point = crossing;
  return call.AnswerCode(0, 1, point);
}
