// The port occurrence class.
#include "QORRFLPLMPortOccurrence.h"

#include "QORMetaClass.h"

// Sets up the port occurrence's class data, with QORBaseUnknown as base.
QOR_IMPLEMENT_CLASS(QORRFLPLMPortOccurrence, QORBaseUnknown, "qorhost")

QORRFLPLMPortOccurrence::~QORRFLPLMPortOccurrence() = default;
