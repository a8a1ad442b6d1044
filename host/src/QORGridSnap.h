// Grid helpers shared by the simulated host's schematic services (internal to
// qorhost): the grid is the host state's pitch, in active-view units.
#pragma once

#include <cmath>

#include "qorsim/QORSimHost.h"

namespace qorhost_grid {

// The grid value nearest to `value` within [low, high]; `value` itself when
// no grid value lies there.
inline double SnapWithin(double value, double low, double high) {
  double const pitch = static_cast<double>(QORSimHost::State().gridPitch);
  if (!(pitch > 0.0)) return value;
  double snapped = std::round(value / pitch) * pitch;
  if (snapped < low) snapped += pitch;
  if (snapped > high) snapped -= pitch;
  return snapped >= low && snapped <= high ? snapped : value;
}

}  // namespace qorhost_grid
