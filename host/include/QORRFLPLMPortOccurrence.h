/// \file
/// The host class QORRFLPLMPortOccurrence.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHostExport.h"

/// An occurrence of a port in a functional or logical diagram.
class QOR_HOST_API QORRFLPLMPortOccurrence : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORRFLPLMPortOccurrence)

 public:
  QORRFLPLMPortOccurrence() = default;
  ~QORRFLPLMPortOccurrence() override;
};
