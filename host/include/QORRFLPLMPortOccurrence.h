/// \file
/// The host class QORRFLPLMPortOccurrence.
#pragma once

#include "QORBaseUnknown.h"

/// An occurrence of a port in a functional or logical diagram.
class QORRFLPLMPortOccurrence : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORRFLPLMPortOccurrence)

 public:
  QORRFLPLMPortOccurrence() = default;
  ~QORRFLPLMPortOccurrence() override;
};
