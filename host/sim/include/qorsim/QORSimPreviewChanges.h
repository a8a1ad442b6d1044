// What a rubber-band preview changed since a reader last looked, for a reader
// that writes the preview out step by step (the replay tool): each list reads
// as its first items new, then a run the reader already holds, then new
// items to its end, so that writing a step costs what the step changed. The
// reads here go to the preview's data, past its answers and journal.
#pragma once

#include <cstddef>

#include "QORHostExport.h"
#include "QORPolylinePreviewWrapper.h"

class QOR_HOST_API QORPolylinePreviewChanges {
 public:
  // One list against what it held when last marked: `head` new items, then
  // `kept` items of the marked list from its item `keptFrom`, then new items
  // to `size`. Nothing is kept after a preview's construction.
  struct List {
    std::size_t head = 0;
    std::size_t keptFrom = 0;
    std::size_t kept = 0;
    std::size_t size = 0;
  };

  explicit QORPolylinePreviewChanges(QORPolylinePreviewWrapper const& preview) noexcept : _preview(preview) {}

  // Tells previews apart: no two previews of a process have the same.
  unsigned long long Serial() const noexcept { return _preview._serial; }
  // How many changes the points have seen; the same count, the same points.
  unsigned long long Count() const noexcept { return _preview._changes; }

  List Points() const noexcept;
  // The orthogonal-mode path (GetPointsForOrthoMode's list).
  List OrthoMode() const;

  // The point at `index` (from 0, below Points().size) and its direction.
  QORMathPoint2D PointAt(std::size_t index, int& direction) const noexcept;
  // The path's item at `index` (from 0, below OrthoMode().size).
  QORMathPoint2D OrthoModeAt(std::size_t index) const;

  // What the preview holds now is what later changes are told against.
  void Mark() const;

 private:
  QORPolylinePreviewWrapper const& _preview;
};
