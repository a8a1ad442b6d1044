/// \file
/// The host services QORRFLPLMVisuTools.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORMath.h"

/// Visualisation tools of the RFLP diagram editors: how an occurrence is
/// shown (minimized, scaled) and the frame of its instance reference.
///
/// An occurrence's reference frame relates to global coordinates by the
/// occurrence's placement: global = origin + scale * reference, per axis,
/// with the scale GetScalingInstanceReference gives. Objects that are no
/// diagram occurrences have no placement: the conversions fail then and write
/// nothing.
class QOR_HOST_API QORRFLPLMVisuTools {
 public:
  /// 1 when the instance is shown minimized, else 0 (also for a null handle).
  static int GetMinimizeStatus(QORBaseUnknown_var object);

  /// The scale factors of the instance's reference, X then Y.
  /// On failure: `scaleX`, `scaleY` unchanged.
  [[nodiscard]] static HRESULT GetScalingInstanceReference(QORBaseUnknown_var object, float& scaleX, float& scaleY);

  /// `global` in the object's reference frame, written into `reference` (its
  /// Z is not used).
  /// On failure: `reference` unchanged.
  [[nodiscard]] static HRESULT ConvertPointGlobalToReference(QORBaseUnknown_var object, QORMathPoint const& global,
                                                             QORMathPoint2D& reference);

  /// `reference`, in the object's reference frame, in global coordinates,
  /// written into `global` with Z 0.
  /// On failure: `global` unchanged.
  [[nodiscard]] static HRESULT ConvertPointReferenceToGlobal(QORBaseUnknown_var object, QORMathPoint2D reference,
                                                             QORMathPoint& global);
};
