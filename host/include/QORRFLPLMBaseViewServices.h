/// \file
/// The host services QORRFLPLMBaseViewServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORPathElement;

/// View services of the RFLP editors: from what the user picked to the
/// occurrence it shows.
class QOR_HOST_API QORRFLPLMBaseViewServices {
 public:
  /// The occurrence that `path` designates: the element nearest the leaf that
  /// is an occurrence. An element is one when its IsAKindOf answers 1 for the
  /// class name of QORRFLPLMInstanceOccurrence or of QORRFLPLMPortOccurrence
  /// (a class test, not an interface query), or when it offers, through
  /// QueryInterface, QORISch2DPort, QORISch2DComponent or QORISch2DRoute.
  /// Null for a null path or one without any. The path's walk cursor is not
  /// moved. The handle holds its own reference.
  static QORBaseUnknown_var GiveOccurenceFromPLMObject(QORPathElement* path);
};
