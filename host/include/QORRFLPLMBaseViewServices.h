/// \file
/// The host services QORRFLPLMBaseViewServices.
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

class QORPathElement;

/// View services of the RFLP editors: from what the user picked to the
/// occurrence it shows.
class QOR_HOST_API QORRFLPLMBaseViewServices {
 public:
  /// The occurrence that `path` designates: the element nearest the leaf that
  /// is an occurrence, that is a kind of QORRFLPLMInstanceOccurrence or of
  /// QORRFLPLMPortOccurrence, or a schematic port, component or route
  /// (QORISch2DPort, QORISch2DComponent, QORISch2DRoute). Null for a null path
  /// or one without any. The path's walk cursor is not moved.
  static QORBaseUnknown_var GiveOccurenceFromPLMObject(QORPathElement* path);
};
