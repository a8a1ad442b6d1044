/// \file
/// The host services QORRFLPLMBaseUIServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// User-interface services of the RFLP editors: the view position and the grid.
class QOR_HOST_API QORRFLPLMBaseUIServices {
 public:
  /// Writes the position of the 2D view (its offset from the sheet origin),
  /// X then Y. `view` null means the current view.
  /// On failure: `x`, `y` unchanged.
  [[nodiscard]] static HRESULT GetViewPosition(QORBaseUnknown_var view, float& x, float& y);

  /// Snaps (x, y) to the editor's grid and writes the position to use into
  /// (outX, outY), which may be the same variables as x and y. With snapping
  /// off the position is written unchanged. The result is then limited to
  /// [minX, maxX] x [minY, maxY]. `flag` 1 also snaps when snapping is off.
  /// Returns 1 when the written position differs from (x, y), else 0.
  /// The host fails by returning 0 and writing nothing.
  /// On failure: `outX`, `outY` unchanged.
  static unsigned char GetPositionSnapToGrid(float x, float y, float& outX, float& outY, float minX, float maxX,
                                             float minY, float maxY, unsigned char flag);

  /// Snaps (x, y) to the grid (whatever the snapping setting when `force` is 1,
  /// else only when snapping is on) and writes the result into (outX, outY).
  /// The four pointers, when not null, receive the grid lines around the
  /// position: lower X, upper X, lower Y, upper Y. Returns 1 when the written
  /// position differs from (x, y), else 0. The host fails by returning 0 and
  /// writing nothing.
  /// On failure: `outX`, `outY`, `lowerX`, `upperX`, `lowerY`, `upperY`
  /// unchanged.
  static unsigned char GetPositionSnapToGrid(float x, float y, float& outX, float& outY, unsigned char force,
                                             float* lowerX, float* upperX, float* lowerY, float* upperY);
};
