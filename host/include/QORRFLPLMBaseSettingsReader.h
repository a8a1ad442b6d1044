/// \file
/// The host services QORRFLPLMBaseSettingsReader.
#pragma once

#include "QORHostExport.h"
#include "QORStatus.h"

/// The RFLP editors' settings.
class QOR_HOST_API QORRFLPLMBaseSettingsReader {
 public:
  /// Writes 1 into `snap` when positions snap to the grid, else 0.
  [[nodiscard]] static HRESULT GetSnapGrid(unsigned char& snap);
  /// Writes 1 into `autoRoute` when new connections are routed automatically;
  /// a negative status when the setting cannot be read (`autoRoute` unchanged).
  [[nodiscard]] static HRESULT UseAutoRoutingForNewConnection(unsigned char& autoRoute);
  /// Non-zero when new connections are straight by default.
  static unsigned char IsStraightCnxAsDefaultType();
};
