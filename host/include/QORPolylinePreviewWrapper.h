// The rubber-band preview: a polyline the editor shows while a link is drawn.
//
// Positions count from 1: position 1 is the origin, the last position the
// moving end. Every point carries an end direction (a link-end direction
// code). The owner holds the creation reference and gives it up with Release.
#pragma once

#include <new>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORHandle.h"
#include "QORMath.h"

class QORPolylinePreviewWrapper : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORPolylinePreviewWrapper)

 public:
  // An empty preview of `type` (2 in a schematic editor, 1 elsewhere) for the
  // command `owner` (not referenced: the owner outlives its preview), in
  // straight-route mode 0, visible.
  QORPolylinePreviewWrapper(QORBaseUnknown* owner, int type);
  ~QORPolylinePreviewWrapper() override;

  // The class allocator. The nothrow form gives null when the host refuses
  // the allocation (in the simulated host: when the fault
  // "QORPolylinePreviewWrapper::new" is armed for that call).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, std::nothrow_t const&) noexcept;

  int MyType() const noexcept { return _type; }
  void SetVisibility(int visible) noexcept { _visible = visible; }
  int GetVisibility() const noexcept { return _visible; }
  void SetStraightRouteMode(unsigned char straight) noexcept { _straight = straight; }
  unsigned char GetStraightRouteMode() const noexcept { return _straight; }

  int GetNumberOfPoints() const noexcept { return static_cast<int>(_points.size()); }
  // Writes the point at `position` and its direction; E_INVALIDARG and nothing
  // written when the position is outside 1..GetNumberOfPoints().
  HRESULT GetPoint(int position, QORMathPoint2D& point, int& direction) const noexcept;
  void AddPoint(QORMathPoint2D const& point, int direction);
  // Replace one point and its direction; 0 on success, -1 when there is no
  // such point (nothing changes then).
  int ModifyPoint(int position, QORMathPoint2D const& point, int direction) noexcept;
  int ModifyLastPoint(QORMathPoint2D const& point, int direction) noexcept;

  void SetStartObject(QORBaseUnknown_var object) { _start = std::move(object); }
  void SetEndObject(QORBaseUnknown_var object) { _end = std::move(object); }
  QORBaseUnknown_var const& GetStartObject() const noexcept { return _start; }
  QORBaseUnknown_var const& GetEndObject() const noexcept { return _end; }
  QORBaseUnknown* GetOwner() const noexcept { return _owner; }

  // Appends to `points` the path the preview draws in orthogonal mode, in the
  // preview's own coordinates:
  // - no points: nothing; one point: that point;
  // - from each point to the next, an axis-aligned path: it leaves a point
  //   along its direction's axis and enters the next one along that point's
  //   axis (a Right or Left end is entered horizontally, and so on). A point
  //   with no axis direction (free, none, unresolved) constrains nothing. Two
  //   horizontal constraints give a horizontal-vertical-horizontal path with
  //   the vertical run halfway; two vertical ones the transpose; otherwise a
  //   single corner, moving vertically first when the path must leave
  //   vertically or enter horizontally, and horizontally first in every other
  //   case.
  // - consecutive equal points, and points that fall on a straight run
  //   between their neighbours, are dropped, so every segment of the result
  //   has a non-zero length.
  void GetPointsForOrthoMode(QORListValQORMathPoint2D& points) const;

 private:
  struct Point {
    QORMathPoint2D at;
    int direction;
  };
  QORBaseUnknown* _owner;
  int _type;
  int _visible = 1;
  unsigned char _straight = 0;
  std::vector<Point> _points;
  QORBaseUnknown_var _start;
  QORBaseUnknown_var _end;
};
