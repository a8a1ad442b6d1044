// An occurrence of a port in a functional or logical diagram.
#pragma once

#include "QORBaseUnknown.h"

class QORRFLPLMPortOccurrence : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORRFLPLMPortOccurrence)

 public:
  QORRFLPLMPortOccurrence() = default;
  ~QORRFLPLMPortOccurrence() override;
};
