// The RFLP editors' view position and grid snapping, from the host state.
#include "QORRFLPLMBaseUIServices.h"

#include <cmath>

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

namespace {

// The grid point nearest to v; v itself when the pitch gives no grid.
float SnapToPitch(float v, float pitch) {
  // The negated comparison also catches a NaN pitch, which a plain test for zero or less would let
  // through.
  if (!(pitch > 0.0f) || !std::isfinite(pitch)) return v;
  double const step = static_cast<double>(pitch);
  // Halves round away from zero: with a pitch of 10, 15 gives 20 and -15 gives -20.
  return static_cast<float>(std::round(static_cast<double>(v) / step) * step);
}

// The lower limit is tested first, so it wins for a value below both limits if they are reversed.
float Limit(float v, float low, float high) {
  if (v < low) return low;
  if (v > high) return high;
  return v;
}

// With a pitch of 10, 12 gives 10 and 20, while 20 gives 20 for both. Without a usable pitch both
// results are v itself, and a null pointer skips that result.
void GridLinesAround(float v, float pitch, float* lower, float* upper) {
  double const step = static_cast<double>(pitch);
  bool const grid = pitch > 0.0f && std::isfinite(pitch);
  if (lower != nullptr) *lower = grid ? static_cast<float>(std::floor(static_cast<double>(v) / step) * step) : v;
  if (upper != nullptr) *upper = grid ? static_cast<float>(std::ceil(static_cast<double>(v) / step) * step) : v;
}

// Keeps addresses out of the journal, which records just whether each pointer was given.
char const* PointerText(float const* p) { return p == nullptr ? "null" : "set"; }

}  // namespace

HRESULT QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var view, float& x, float& y) {
  QORSimJournal::Call("GetViewPosition", view);
  return QORSimAnswered(
      "GetViewPosition",
      [&] {
        // The view is journaled but not consulted, so the position is the same for each view.
        x = QORSimHost::State().viewPositionX;
        y = QORSimHost::State().viewPositionY;
        return S_OK;
      },
      x, y);
}

unsigned char QORRFLPLMBaseUIServices::GetPositionSnapToGrid(float x, float y, float& outX, float& outY, float minX,
                                                             float maxX, float minY, float maxY, unsigned char flag) {
  QORSimJournal::Call("GetPositionSnapToGrid(limits)", x, y, minX, maxX, minY, maxY, flag);
  auto const work = [&]() -> unsigned char {
    QORSimHostState const& host = QORSimHost::State();
    // Only the value 1 forces snapping when the setting is off; other non-zero flags do not.
    bool const snap = host.settings.snapToGrid != 0 || flag == 1;
    // The limits apply after snapping, and also without it, so the result can lie off the grid:
    // with a pitch of 10 and minX 11, 12 snaps to 10 and is then raised to 11.
    float const snappedX = Limit(snap ? SnapToPitch(x, host.gridPitch) : x, minX, maxX);
    float const snappedY = Limit(snap ? SnapToPitch(y, host.gridPitch) : y, minY, maxY);
    // Set for a change of either coordinate, whether it came from the grid or from a limit.
    unsigned char const moved = (snappedX != x || snappedY != y) ? 1 : 0;
    outX = snappedX;
    outY = snappedY;
    return moved;
  };
  return QORSimAnsweredValue("GetPositionSnapToGrid(limits)", static_cast<unsigned char>(0), work, outX, outY);
}

unsigned char QORRFLPLMBaseUIServices::GetPositionSnapToGrid(float x, float y, float& outX, float& outY,
                                                             unsigned char force, float* lowerX, float* upperX,
                                                             float* lowerY, float* upperY) {
  QORSimJournal::Call("GetPositionSnapToGrid(pointers)", x, y, force, PointerText(lowerX), PointerText(upperX),
                      PointerText(lowerY), PointerText(upperY));
  auto const work = [&]() -> unsigned char {
    QORSimHostState const& host = QORSimHost::State();
    bool const snap = host.settings.snapToGrid != 0 || force == 1;
    // The surrounding grid lines depend on the pitch alone, so they are written even when snapping
    // is off.
    GridLinesAround(x, host.gridPitch, lowerX, upperX);
    GridLinesAround(y, host.gridPitch, lowerY, upperY);
    // No limits apply in this overload: with a pitch of 10, 12 snaps to 10, one of the two lines
    // reported around it.
    float const snappedX = snap ? SnapToPitch(x, host.gridPitch) : x;
    float const snappedY = snap ? SnapToPitch(y, host.gridPitch) : y;
    unsigned char const moved = (snappedX != x || snappedY != y) ? 1 : 0;
    outX = snappedX;
    outY = snappedY;
    return moved;
  };
  return QORSimAnsweredValue("GetPositionSnapToGrid(pointers)", static_cast<unsigned char>(0), work, outX, outY);
}
