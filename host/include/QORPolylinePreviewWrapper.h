/// \file
/// The host class QORPolylinePreviewWrapper.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORLinkEndDirection.h"
#include "QORMath.h"

/// The rubber-band preview: a polyline the editor shows while a link is drawn.
///
/// Positions count from 1: position 1 is the origin, the last position the
/// moving end. Every point carries an end direction (a QORLinkEndDirection
/// code, passed as an int). Points are in the owner's coordinates: the active
/// sheet. The owner holds the creation reference and gives it up with Release;
/// it hides the preview (SetVisibility(0)) first.
class QOR_HOST_API QORPolylinePreviewWrapper : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORPolylinePreviewWrapper)

 public:
  /// An empty preview of `type` (2 in a schematic editor, 1 elsewhere) for the
  /// command `owner` (not referenced: the owner outlives its preview), in
  /// straight-route mode 0, visible.
  QORPolylinePreviewWrapper(QORBaseUnknown* owner, int type);
  ~QORPolylinePreviewWrapper() override;

  /// The class allocator; throws std::bad_alloc when the host refuses the
  /// allocation.
  static void* operator new(std::size_t size);
  /// The class allocator; null when the host refuses the allocation. The
  /// link agent allocates its previews this way.
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept;
  /// Frees what the class allocator gave.
  static void operator delete(void* block) noexcept;
  /// Frees what the nothrow class allocator gave.
  static void operator delete(void* block, std::nothrow_t const&) noexcept;

  /// The type given at construction.
  int MyType() const noexcept;
  /// Shows (non-zero) or hides (0) the preview.
  void SetVisibility(int visible) noexcept;
  /// The visibility last set; 1 at construction.
  int GetVisibility() const noexcept;
  /// Non-zero: the preview draws straight routes between its points.
  void SetStraightRouteMode(unsigned char straight) noexcept;
  /// The straight-route mode last set; 0 at construction.
  unsigned char GetStraightRouteMode() const noexcept;

  /// The number of points.
  int GetNumberOfPoints() const noexcept;
  /// Writes the point at `position` and its direction; E_INVALIDARG when the
  /// position is outside 1..GetNumberOfPoints().
  /// On failure: `point`, `direction` unchanged.
  [[nodiscard]] HRESULT GetPoint(int position, QORMathPoint2D& point, int& direction) const noexcept;
  /// Appends `point` with `direction` as the new last point.
  void AddPoint(QORMathPoint2D const& point, int direction);
  /// Replaces the point at `position` and its direction.
  /// \return 0; -1, with nothing changed, when there is no such point.
  int ModifyPoint(int position, QORMathPoint2D const& point, int direction) noexcept;
  /// Replaces the last point and its direction.
  /// \return 0; -1, with nothing changed, when the preview has no point.
  int ModifyLastPoint(QORMathPoint2D const& point, int direction) noexcept;

  /// The object the link starts from; the preview keeps a reference on it.
  void SetStartObject(QORBaseUnknown_var object);
  /// The object the link ends on; a null handle over free space.
  void SetEndObject(QORBaseUnknown_var object);
  /// The start object last set, or null; the reference is valid while the
  /// preview lives and the start object is not set again.
  QORBaseUnknown_var const& GetStartObject() const noexcept;
  /// The end object last set, or null; the reference is valid while the
  /// preview lives and the end object is not set again.
  QORBaseUnknown_var const& GetEndObject() const noexcept;
  /// The owning command given at construction (no reference held).
  QORBaseUnknown* GetOwner() const noexcept;

  /// Appends to `points` the path the preview draws in orthogonal mode, in the
  /// preview's own coordinates:
  /// - no points: nothing; one point: that point;
  /// - from each point to the next, an axis-aligned path: it leaves a point
  ///   along its direction's axis and enters the next one along that point's
  ///   axis (a Right or Left end is entered horizontally, and so on). A point
  ///   with no axis direction (free, none, unresolved) constrains nothing. Two
  ///   horizontal constraints give a horizontal-vertical-horizontal path with
  ///   the vertical run halfway; two vertical ones the transpose; otherwise a
  ///   single corner, moving vertically first when the path must leave
  ///   vertically or enter horizontally, and horizontally first in every other
  ///   case.
  /// - consecutive equal points, and points that fall on a straight run
  ///   between their neighbours, are dropped, so every segment of the result
  ///   has a non-zero length.
  ///
  /// Never fails.
  void GetPointsForOrthoMode(QORListValQORMathPoint2D& points) const;

 private:
  friend class QORPolylinePreviewChanges;
  struct Point {
    QORMathPoint2D at;
    int direction;
  };
  // Where a list differs from what it held when last marked: its first
  // `head` items are new, then come `kept` items of the marked list from its
  // item `keptFrom`, then new items to the end.
  struct ListChanges {
    std::size_t head = 0;
    std::size_t keptFrom = 0;
    std::size_t kept = 0;
    // The items [first, last) replaced by `count` new ones.
    void Record(std::size_t first, std::size_t last, std::size_t count) noexcept;
  };
  // The orthogonal-mode path, brought up to date when it is read, so that a
  // change costs what it touches: items live in `items` from `begin` on
  // (room before them lets the path's first run grow without moving the
  // rest); after point i the path ran to `ends[i]` (an index into `items`)
  // and its last item was then `lasts[i]`. Points past `ends.size()` were
  // added since, the `dirty` ones changed (all of them when more than fit).
  // Not `valid` after an allocation failed: the next read builds it whole.
  struct OrthoPath {
    std::vector<QORMathPoint2D> items;
    std::size_t begin = 0;
    std::vector<std::size_t> ends;
    std::vector<QORMathPoint2D> lasts;
    std::vector<QORMathPoint2D> scratch;
    std::size_t dirty[4] = {};
    std::size_t dirtyCount = 0;
    bool dirtyAll = false;
    bool valid = true;
  };
  void Replace(std::size_t index, QORMathPoint2D const& point, int direction) noexcept;
  void Update() const;
  void Follow(std::size_t from, std::size_t known) const;
  void Splice(std::size_t first, std::size_t last, std::size_t from, std::size_t resumed) const;
  void Rebuilt() const;

  QORBaseUnknown* _owner;
  int _type;
  int _visible = 1;
  unsigned char _straight = 0;
  std::vector<Point> _points;
  QORBaseUnknown_var _start;
  QORBaseUnknown_var _end;
  mutable OrthoPath _ortho;
  mutable ListChanges _pointChanges;
  mutable ListChanges _orthoChanges;
  unsigned long long _serial = 0;
  unsigned long long _changes = 0;
};
