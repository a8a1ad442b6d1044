// The port occurrence class.
#include "QORRFLPLMPortOccurrence.h"

#include "QORAskedClassName.h"
#include "QORMetaClass.h"

// Implements the class behind the IsAKindOf port test in GiveOccurenceFromPLMObject, with a
// defaulted destructor.
QOR_IMPLEMENT_ASKED_CLASS(QORRFLPLMPortOccurrence, QORBaseUnknown, "qorhost")

QORRFLPLMPortOccurrence::~QORRFLPLMPortOccurrence() = default;
