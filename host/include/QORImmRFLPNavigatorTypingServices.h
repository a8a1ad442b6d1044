/// \file
/// The host services QORImmRFLPNavigatorTypingServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHostExport.h"

/// Typing services of the RFLP navigator.
class QOR_HOST_API QORImmRFLPNavigatorTypingServices {
 public:
  /// Non-zero while the FL interface-typing (FLITF) mode is active: picked
  /// paths then run through the types shown inside their instances.
  static unsigned char IsFLITFModeActivated();
};
