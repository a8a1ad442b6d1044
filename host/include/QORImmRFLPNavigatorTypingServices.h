/// \file
/// The host services QORImmRFLPNavigatorTypingServices.
#pragma once

/// Typing services of the RFLP navigator.
class QORImmRFLPNavigatorTypingServices {
 public:
  /// Non-zero while the FL interface-typing (FLITF) mode is active: picked
  /// paths then run through the types shown inside their instances.
  static unsigned char IsFLITFModeActivated();
};
