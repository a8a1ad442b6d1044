// The rubber-band preview polyline: its points and their directions, its type,
// straight-route mode and end objects, and the path it draws in orthogonal mode.
#include "QORPolylinePreviewWrapper.h"

#include <cstdint>
#include <utility>

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

// Keeps an ordered list of points, each with a direction code, and turns it on request into an
// axis-aligned path. GetPointsForOrthoMode takes neighbouring points in pairs: AxisOf reduces
// their directions to axes, AppendCorners chooses the bends between them, and AppendToPath merges
// the result into one list. Positions in the calls start at 1, while the vector behind them starts
// at 0. Reading and modifying points is journaled and goes through the answer helpers; AddPoint
// goes straight to the vector.
QOR_IMPLEMENT_CLASS(QORPolylinePreviewWrapper, QORBaseUnknown, "qorhost")

namespace {

// Both forms of operator new answer under this one name, so a failure armed on it reaches either.
constexpr char kAllocationService[] = "QORPolylinePreviewWrapper::new";

enum class Axis { None, Horizontal, Vertical };

// Any code but the four axis directions constrains nothing.
Axis AxisOf(int code) {
  auto const direction = static_cast<std::uint32_t>(code);
  if (direction == QORLinkEndLeft || direction == QORLinkEndRight) return Axis::Horizontal;
  if (direction == QORLinkEndUp || direction == QORLinkEndDown) return Axis::Vertical;
  return Axis::None;
}

// Ends are included and c may lie on either side of a, so a run can go in both directions.
bool Between(double a, double b, double c) { return (a <= b && b <= c) || (c <= b && b <= a); }

// True when b lies on the axis-aligned straight run from a to c.
bool LiesOnRun(QORMathPoint2D const& a, QORMathPoint2D const& b, QORMathPoint2D const& c) {
  // Exact comparison works here because AppendCorners copies coordinates from one point to the
  // next, so points on one run share the same value.
  if (a.GetX() == b.GetX() && b.GetX() == c.GetX()) return Between(a.GetY(), b.GetY(), c.GetY());
  if (a.GetY() == b.GetY() && b.GetY() == c.GetY()) return Between(a.GetX(), b.GetX(), c.GetX());
  return false;
}

// Appends p to an orthogonal path, keeping every segment of non-zero length
// and no point in the middle of a straight run.
void AppendToPath(QORListValQORMathPoint2D& path, QORMathPoint2D const& p) {
  int const n = path.Size();
  if (n >= 1 && path[n] == p) return;
  // The list counts from 1, so path[n] is the last point. Adding (10,0) to (0,0), (5,0) moves the
  // last point to (10,0); adding (3,0) turns back, so (5,0) stays and (3,0) is appended.
  if (n >= 2 && LiesOnRun(path[n - 1], path[n], p)) {
    path[n] = p;
    return;
  }
  path.Append(p);
}

// The corners of the axis-aligned path that leaves a along `leave` and enters
// b along `enter`.
void AppendCorners(QORListValQORMathPoint2D& path, QORMathPoint2D const& a, Axis leave, QORMathPoint2D const& b,
                   Axis enter) {
  // Leaving and entering on the same axis needs two bends, placed halfway: (0,0) to (10,4) goes
  // through (5,0) and (5,4).
  if (leave == Axis::Horizontal && enter == Axis::Horizontal) {
    double const middleX = (a.GetX() + b.GetX()) / 2.0;
    AppendToPath(path, {middleX, a.GetY()});
    AppendToPath(path, {middleX, b.GetY()});
  } else if (leave == Axis::Vertical && enter == Axis::Vertical) {
    double const middleY = (a.GetY() + b.GetY()) / 2.0;
    AppendToPath(path, {a.GetX(), middleY});
    AppendToPath(path, {b.GetX(), middleY});
  } else if (leave == Axis::Vertical || enter == Axis::Horizontal) {
    // One bend is enough here, and an end without an axis follows the other end's needs. From
    // (0,0) to (10,4) the path goes vertically first, through (0,4).
    AppendToPath(path, {a.GetX(), b.GetY()});
  } else {
    // Also taken when neither end has an axis: the path then goes horizontally first, from (0,0)
    // through (10,0) to (10,4).
    AppendToPath(path, {b.GetX(), a.GetY()});
  }
}

}  // namespace

QORPolylinePreviewWrapper::QORPolylinePreviewWrapper(QORBaseUnknown* owner, int type) : _owner(owner), _type(type) {}

QORPolylinePreviewWrapper::~QORPolylinePreviewWrapper() = default;

int QORPolylinePreviewWrapper::MyType() const noexcept { return _type; }
void QORPolylinePreviewWrapper::SetVisibility(int visible) noexcept { _visible = visible; }
int QORPolylinePreviewWrapper::GetVisibility() const noexcept { return _visible; }
void QORPolylinePreviewWrapper::SetStraightRouteMode(unsigned char straight) noexcept { _straight = straight; }
unsigned char QORPolylinePreviewWrapper::GetStraightRouteMode() const noexcept { return _straight; }
int QORPolylinePreviewWrapper::GetNumberOfPoints() const noexcept { return static_cast<int>(_points.size()); }
void QORPolylinePreviewWrapper::SetStartObject(QORBaseUnknown_var object) { _start = std::move(object); }
void QORPolylinePreviewWrapper::SetEndObject(QORBaseUnknown_var object) { _end = std::move(object); }
QORBaseUnknown_var const& QORPolylinePreviewWrapper::GetStartObject() const noexcept { return _start; }
QORBaseUnknown_var const& QORPolylinePreviewWrapper::GetEndObject() const noexcept { return _end; }
QORBaseUnknown* QORPolylinePreviewWrapper::GetOwner() const noexcept { return _owner; }

void* QORPolylinePreviewWrapper::operator new(std::size_t size) {
  // The pointer value 1 only marks success and is not dereferenced; the memory itself comes from
  // the base class below. A null answer becomes bad_alloc, as this form of new must not return
  // null.
  void* const block = QORSimAnsweredObject(kAllocationService, [] { return reinterpret_cast<void*>(1); });
  if (block == nullptr) throw std::bad_alloc();
  return QORBaseUnknown::operator new(size);
}

void* QORPolylinePreviewWrapper::operator new(std::size_t size, std::nothrow_t const&) noexcept {
  // A null answer is returned as it is; the new expression then yields null and runs no
  // constructor.
  return QORSimAnsweredObject(kAllocationService, [size] { return QORBaseUnknown::operator new(size, std::nothrow); });
}

void QORPolylinePreviewWrapper::operator delete(void* block) noexcept { QORBaseUnknown::operator delete(block); }

// The language calls this form when a constructor throws during a nothrow new.
void QORPolylinePreviewWrapper::operator delete(void* block, std::nothrow_t const&) noexcept {
  QORBaseUnknown::operator delete(block);
}

HRESULT QORPolylinePreviewWrapper::GetPoint(int position, QORMathPoint2D& point, int& direction) const noexcept {
  QORSimJournal::Call("GetPoint", this, position);
  auto const work = [&] {
    // A position outside 1 to the number of points is refused before either output is written.
    if (position < 1 || position > GetNumberOfPoints()) return E_INVALIDARG;
    Point const& found = _points[static_cast<std::size_t>(position - 1)];
    point = found.at;
    direction = found.direction;
    return S_OK;
  };
  return QORSimAnswered("GetPoint", work, point, direction);
}

void QORPolylinePreviewWrapper::AddPoint(QORMathPoint2D const& point, int direction) {
  _points.push_back(Point{point, direction});
}

int QORPolylinePreviewWrapper::ModifyPoint(int position, QORMathPoint2D const& point, int direction) noexcept {
  QORSimJournal::Call("ModifyPoint", this, position, point.GetX(), point.GetY(), direction);
  // The work returns 0 when the point is replaced and -1 when the position is out of range; the
  // number of points does not change.
  return QORSimAnsweredCode("ModifyPoint", -1, [&] {
    if (position < 1 || position > GetNumberOfPoints()) return -1;
    _points[static_cast<std::size_t>(position - 1)] = Point{point, direction};
    return 0;
  });
}

int QORPolylinePreviewWrapper::ModifyLastPoint(QORMathPoint2D const& point, int direction) noexcept {
  QORSimJournal::Call("ModifyLastPoint", this, point.GetX(), point.GetY(), direction);
  return QORSimAnsweredCode("ModifyLastPoint", -1, [&] {
    if (_points.empty()) return -1;
    _points.back() = Point{point, direction};
    return 0;
  });
}

// Appends to the caller's list without clearing it, and adds nothing when there are no points.
void QORPolylinePreviewWrapper::GetPointsForOrthoMode(QORListValQORMathPoint2D& points) const {
  if (_points.empty()) return;
  // Built apart from the caller's list because AppendToPath compares with and may overwrite the
  // last entry, which could otherwise be a point the caller already had.
  QORListValQORMathPoint2D path;
  path.Append(_points.front().at);
  for (std::size_t i = 1; i < _points.size(); ++i) {
    Point const& from = _points[i - 1];
    Point const& to = _points[i];
    // An inner point's direction is used twice: as the entering axis of one pair and the leaving
    // axis of the next.
    AppendCorners(path, from.at, AxisOf(from.direction), to.at, AxisOf(to.direction));
    AppendToPath(path, to.at);
  }
  for (QORMathPoint2D const& point : path) points.Append(point);
}
