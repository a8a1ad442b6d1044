/// \file
/// The host class QORRFLPLMInstanceOccurrence.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHandle.h"
#include "QORHostExport.h"

/// An occurrence of an instance in a functional or logical diagram: the
/// object behind an instance's graph node (reach it with GetImpl(0)).
class QOR_HOST_API QORRFLPLMInstanceOccurrence : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORRFLPLMInstanceOccurrence)

 public:
  QORRFLPLMInstanceOccurrence() = default;
  ~QORRFLPLMInstanceOccurrence() override;

  /// Writes the symbol the occurrence is drawn with into `symbol` (null when
  /// it has none, with a negative status).
  /// On failure: `symbol` written (what it held, or null).
  [[nodiscard]] virtual HRESULT GetSymbol(QORBaseUnknown_var& symbol);
};
