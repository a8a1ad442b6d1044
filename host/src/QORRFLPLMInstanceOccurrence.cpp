// The instance occurrence class. The bare host class draws no symbol; the
// editor's occurrences say which one they are drawn with.
#include "QORRFLPLMInstanceOccurrence.h"

#include "QORAskedClassName.h"
#include "QORMetaClass.h"

QOR_IMPLEMENT_ASKED_CLASS(QORRFLPLMInstanceOccurrence, QORBaseUnknown, "qorhost")

QORRFLPLMInstanceOccurrence::~QORRFLPLMInstanceOccurrence() = default;

HRESULT QORRFLPLMInstanceOccurrence::GetSymbol(QORBaseUnknown_var& symbol) {
  symbol = nullptr;
  return E_FAIL;
}
