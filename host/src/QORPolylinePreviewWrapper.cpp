// The rubber-band preview polyline: its points and their directions, its type,
// straight-route mode and end objects, and the path it draws in orthogonal mode.
#include "QORPolylinePreviewWrapper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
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

// The end of a path as the merge below sees it: `items` hold the path from
// its item `base` on (at least its last two items, or all of a shorter one).
struct PathEnd {
  std::vector<QORMathPoint2D>& items;
  std::size_t base;
  std::size_t Size() const { return base + items.size(); }
};

// Appends p to an orthogonal path, keeping every segment of non-zero length
// and no point in the middle of a straight run.
void AppendToPath(PathEnd& path, QORMathPoint2D const& p) {
  std::vector<QORMathPoint2D>& items = path.items;
  if (!items.empty() && items.back() == p) return;
  if (items.size() >= 2 && LiesOnRun(items[items.size() - 2], items.back(), p)) {
    items.back() = p;
    return;
  }
  items.push_back(p);
}

// The corners of the axis-aligned path that leaves a along `leave` and enters
// b along `enter`.
void AppendCorners(PathEnd& path, QORMathPoint2D const& a, Axis leave, QORMathPoint2D const& b, Axis enter) {
  if (leave == Axis::Horizontal && enter == Axis::Horizontal) {
    double const middleX = (a.GetX() + b.GetX()) / 2.0;
    AppendToPath(path, {middleX, a.GetY()});
    AppendToPath(path, {middleX, b.GetY()});
  } else if (leave == Axis::Vertical && enter == Axis::Vertical) {
    double const middleY = (a.GetY() + b.GetY()) / 2.0;
    AppendToPath(path, {a.GetX(), middleY});
    AppendToPath(path, {b.GetX(), middleY});
  } else if (leave == Axis::Vertical || enter == Axis::Horizontal) {
    AppendToPath(path, {a.GetX(), b.GetY()});
  } else {
    AppendToPath(path, {b.GetX(), a.GetY()});
  }
}

// Equal bits: -0.0 is not 0.0, as a reader of the path would write them.
std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool SameBits(QORMathPoint2D const& a, QORMathPoint2D const& b) {
  return BitsOf(a.GetX()) == BitsOf(b.GetX()) && BitsOf(a.GetY()) == BitsOf(b.GetY());
}

unsigned long long NextSerial() {
  static unsigned long long serial = 0;
  return ++serial;
}

}  // namespace

QORPolylinePreviewWrapper::QORPolylinePreviewWrapper(QORBaseUnknown* owner, int type)
    : _owner(owner), _type(type), _serial(NextSerial()) {}

QORPolylinePreviewWrapper::~QORPolylinePreviewWrapper() = default;

// The operations that cannot fail still ask for their answer: a test may
// choose it (a host whose preview answers otherwise), and the calls are
// counted. A failure of one gives 0, null, or does nothing.
int QORPolylinePreviewWrapper::MyType() const noexcept {
  return QORSimAnsweredValue("MyType", 0, [this] { return _type; });
}
void QORPolylinePreviewWrapper::SetVisibility(int visible) noexcept {
  QORSimAnsweredVoid("SetVisibility", [&] { _visible = visible; });
}
int QORPolylinePreviewWrapper::GetVisibility() const noexcept { return _visible; }
void QORPolylinePreviewWrapper::SetStraightRouteMode(unsigned char straight) noexcept {
  QORSimAnsweredVoid("SetStraightRouteMode", [&] { _straight = straight; });
}
unsigned char QORPolylinePreviewWrapper::GetStraightRouteMode() const noexcept {
  return QORSimAnsweredValue("GetStraightRouteMode", static_cast<unsigned char>(0), [this] { return _straight; });
}
int QORPolylinePreviewWrapper::GetNumberOfPoints() const noexcept {
  return QORSimAnsweredValue("GetNumberOfPoints", 0, [this] { return static_cast<int>(_points.size()); });
}
void QORPolylinePreviewWrapper::SetStartObject(QORBaseUnknown_var object) {
  QORSimAnsweredVoid("SetStartObject", [&] { _start = std::move(object); });
}
void QORPolylinePreviewWrapper::SetEndObject(QORBaseUnknown_var object) {
  QORSimAnsweredVoid("SetEndObject", [&] { _end = std::move(object); });
}
QORBaseUnknown_var const& QORPolylinePreviewWrapper::GetStartObject() const noexcept {
  static_cast<void>(QORSimFaults::Ask("GetStartObject"));  // a reference: no other answer to give
  return _start;
}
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
    if (position < 1 || position > static_cast<int>(_points.size())) return E_INVALIDARG;
    Point const& found = _points[static_cast<std::size_t>(position - 1)];
    point = found.at;
    direction = found.direction;
    return S_OK;
  };
  return QORSimAnswered("GetPoint", work, point, direction);
}

void QORPolylinePreviewWrapper::AddPoint(QORMathPoint2D const& point, int direction) {
  QORSimAnsweredVoid("AddPoint", [&] {
    std::size_t const count = _points.size();
    _points.push_back(Point{point, direction});
    _pointChanges.Record(count, count, 1);
    ++_changes;
  });
}

void QORPolylinePreviewWrapper::Replace(std::size_t index, QORMathPoint2D const& point, int direction) noexcept {
  Point& held = _points[index];
  if (SameBits(held.at, point) && held.direction == direction) return;
  held = Point{point, direction};
  _pointChanges.Record(index, index + 1, 1);
  ++_changes;
  // The path follows when it is read; a point added since it was built is
  // built then anyway.
  OrthoPath& o = _ortho;
  if (index >= o.ends.size() || o.dirtyAll) return;
  for (std::size_t i = 0; i < o.dirtyCount; ++i) {
    if (o.dirty[i] == index) return;
  }
  if (o.dirtyCount == std::size(o.dirty)) {
    o.dirtyAll = true;
    return;
  }
  o.dirty[o.dirtyCount++] = index;
}

int QORPolylinePreviewWrapper::ModifyPoint(int position, QORMathPoint2D const& point, int direction) noexcept {
  QORSimJournal::Call("ModifyPoint", this, position, point.GetX(), point.GetY(), direction);
  return QORSimAnsweredCode("ModifyPoint", -1, [&] {
    if (position < 1 || position > static_cast<int>(_points.size())) return -1;
    Replace(static_cast<std::size_t>(position - 1), point, direction);
    return 0;
  });
}

int QORPolylinePreviewWrapper::ModifyLastPoint(QORMathPoint2D const& point, int direction) noexcept {
  QORSimJournal::Call("ModifyLastPoint", this, point.GetX(), point.GetY(), direction);
  return QORSimAnsweredCode("ModifyLastPoint", -1, [&] {
    if (_points.empty()) return -1;
    Replace(_points.size() - 1, point, direction);
    return 0;
  });
}

void QORPolylinePreviewWrapper::GetPointsForOrthoMode(QORListValQORMathPoint2D& points) const {
  QORSimAnsweredVoid(
      "GetPointsForOrthoMode",
      [&] {
        Update();
        for (std::size_t i = _ortho.begin; i < _ortho.items.size(); ++i) points.Append(_ortho.items[i]);
      },
      points);
}

void QORPolylinePreviewWrapper::ListChanges::Record(std::size_t first, std::size_t last, std::size_t count) noexcept {
  std::size_t const keptEnd = head + kept;
  if (kept == 0) return;
  if (last <= head) {
    head = head + count - (last - first);
  } else if (first >= keptEnd) {
    return;
  } else if (first <= head) {
    std::size_t const cut = std::min(last, keptEnd) - head;
    keptFrom += cut;
    kept -= cut;
    head = first + count;
  } else {
    kept = first - head;
  }
  if (kept == 0) *this = ListChanges{};
}

// The points added since the path was built first (from the path as it
// stood, whatever changed before them), then each changed point from the
// last to the first: each pass rebuilds from a point whose followers are
// already what they are now, so where it meets the path as it stands the
// rest is right.
void QORPolylinePreviewWrapper::Update() const {
  OrthoPath& o = _ortho;
  if (!o.valid || o.dirtyAll) {
    Rebuilt();
    return;
  }
  std::size_t const built = o.ends.size();
  if (built == _points.size() && o.dirtyCount == 0) return;
  o.valid = false;  // until done: a failure midway leaves it to be built whole
  if (built < _points.size()) Follow(built, built);
  std::sort(o.dirty, o.dirty + o.dirtyCount);
  for (std::size_t i = o.dirtyCount; i-- > 0;) Follow(o.dirty[i], _points.size());
  o.dirtyCount = 0;
  o.valid = true;
}

void QORPolylinePreviewWrapper::Rebuilt() const {
  OrthoPath& o = _ortho;
  o.valid = false;
  o.items.clear();
  o.begin = 0;
  o.ends.clear();
  o.lasts.clear();
  o.dirtyCount = 0;
  o.dirtyAll = false;
  _orthoChanges = ListChanges{};
  if (!_points.empty()) Follow(0, 0);
  o.valid = true;
}

// Builds the path again from point `from` on, from where it stood after the
// point before. Past the first point after `from` whose path ends as it did
// (its last two items the same), the rest follows as before and is kept:
// only the items between are replaced. `known` points had their path built.
void QORPolylinePreviewWrapper::Follow(std::size_t from, std::size_t known) const {
  OrthoPath& o = _ortho;
  std::size_t const count = _points.size();
  std::size_t const length = o.items.size() - o.begin;
  o.ends.resize(count);
  o.lasts.resize(count);
  std::size_t start = 0;
  o.scratch.clear();
  if (from > 0) {
    std::size_t const end = o.ends[from - 1] - o.begin;
    start = end - std::min<std::size_t>(2, end);
    o.scratch.assign(o.items.begin() + static_cast<std::ptrdiff_t>(o.begin + start),
                     o.items.begin() + static_cast<std::ptrdiff_t>(o.begin + end));
    o.scratch.back() = o.lasts[from - 1];
  }
  PathEnd path{o.scratch, start};
  std::size_t replacedEnd = length;
  std::size_t resumed = count;  // the first point whose entry is still the old one
  for (std::size_t j = from; j < count; ++j) {
    if (j == 0) {
      o.scratch.push_back(_points[0].at);
    } else {
      Point const& a = _points[j - 1];
      Point const& b = _points[j];
      AppendCorners(path, a.at, AxisOf(a.direction), b.at, AxisOf(b.direction));
      AppendToPath(path, b.at);
    }
    std::size_t const newEnd = path.Size();
    if (j > from && j < known) {
      std::size_t const oldEnd = o.ends[j] - o.begin;
      bool const same = newEnd >= 2 ? oldEnd >= 2 && SameBits(o.scratch.back(), o.lasts[j]) &&
                                          SameBits(o.scratch[o.scratch.size() - 2], o.items[o.begin + oldEnd - 2])
                                    : oldEnd == newEnd && SameBits(o.scratch.back(), o.lasts[j]);
      if (same) {
        replacedEnd = oldEnd - 1;
        resumed = j;
        o.scratch.pop_back();
        break;
      }
    }
    o.ends[j] = newEnd;  // from the path's start until placed below
    o.lasts[j] = o.scratch.back();
  }
  Splice(start, replacedEnd, from, resumed);
}

// Puts the scratch items in the place of the path's items [first, last),
// moving the shorter side of what stays; the entries of points `from` to
// `resumed` count from the path's start and are placed here.
void QORPolylinePreviewWrapper::Splice(std::size_t first, std::size_t last, std::size_t from,
                                       std::size_t resumed) const {
  OrthoPath& o = _ortho;
  std::vector<QORMathPoint2D> const& put = o.scratch;
  std::size_t const length = o.items.size() - o.begin;
  std::size_t same = 0;
  while (same < put.size() && first + same < last && SameBits(put[same], o.items[o.begin + first + same])) ++same;
  std::size_t sameAtEnd = 0;
  while (sameAtEnd + same < put.size() && first + same + sameAtEnd < last &&
         SameBits(put[put.size() - 1 - sameAtEnd], o.items[o.begin + last - 1 - sameAtEnd])) {
    ++sameAtEnd;
  }
  _orthoChanges.Record(first + same, last - sameAtEnd, put.size() - same - sameAtEnd);
  auto const grown = static_cast<std::ptrdiff_t>(put.size()) - static_cast<std::ptrdiff_t>(last - first);
  if (last == length) {
    o.items.resize(o.begin + first);
    o.items.insert(o.items.end(), put.begin(), put.end());
  } else if (grown != 0 && first <= length - last) {
    if (grown > 0 && o.begin < static_cast<std::size_t>(grown)) {
      // Room before the path, as much as it holds: moving it again waits
      // until the first run has grown by as much.
      std::size_t const room = std::max<std::size_t>(static_cast<std::size_t>(grown) + 16, length);
      std::vector<QORMathPoint2D> items(room);
      items.insert(items.end(), o.items.begin() + static_cast<std::ptrdiff_t>(o.begin), o.items.end());
      for (std::size_t j = 0; j < o.ends.size(); ++j) {
        if (j < from || j >= resumed) o.ends[j] = o.ends[j] - o.begin + room;
      }
      o.items.swap(items);
      o.begin = room;
    }
    auto const base = o.items.begin() + static_cast<std::ptrdiff_t>(o.begin);
    if (grown > 0) {
      std::move(base, base + static_cast<std::ptrdiff_t>(first), base - grown);
    } else {
      std::move_backward(base, base + static_cast<std::ptrdiff_t>(first),
                         base + static_cast<std::ptrdiff_t>(first) - grown);
    }
    o.begin = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(o.begin) - grown);
    for (std::size_t j = 0; j < from; ++j)
      o.ends[j] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(o.ends[j]) - grown);
    std::copy(put.begin(), put.end(), o.items.begin() + static_cast<std::ptrdiff_t>(o.begin + first));
  } else {
    auto const at = o.items.begin() + static_cast<std::ptrdiff_t>(o.begin + first);
    if (grown == 0) {
      std::copy(put.begin(), put.end(), at);
    } else {
      o.items.erase(at, at + static_cast<std::ptrdiff_t>(last - first));
      o.items.insert(o.items.begin() + static_cast<std::ptrdiff_t>(o.begin + first), put.begin(), put.end());
      for (std::size_t j = resumed; j < o.ends.size(); ++j) {
        o.ends[j] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(o.ends[j]) + grown);
      }
    }
  }
  for (std::size_t j = from; j < resumed; ++j) o.ends[j] += o.begin;
}
