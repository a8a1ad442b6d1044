/// \file
/// The host services QORRFLPLMBaseSettingsReader.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHostExport.h"
#include "QORStatus.h"

/// The RFLP editors' settings.
class QOR_HOST_API QORRFLPLMBaseSettingsReader {
 public:
  /// Writes 1 into `snap` when positions snap to the grid, else 0; a negative
  /// status when the setting cannot be read.
  /// On failure: `snap` unchanged.
  [[nodiscard]] static HRESULT GetSnapGrid(unsigned char& snap);
  /// Writes 1 into `autoRoute` when new connections are routed automatically;
  /// a negative status when the setting cannot be read.
  /// On failure: `autoRoute` unchanged.
  [[nodiscard]] static HRESULT UseAutoRoutingForNewConnection(unsigned char& autoRoute);
  /// Non-zero when new connections are straight by default.
  static unsigned char IsStraightCnxAsDefaultType();
};
