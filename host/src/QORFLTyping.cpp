// The FL modeler's typing: the type exposition instance class and the
// navigator's FLITF mode, which the host state holds.
#include "QORAskedClassName.h"
#include "QORIFLTypeExpositionInstance.h"
#include "QORImmRFLPNavigatorTypingServices.h"
#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

QOR_IMPLEMENT_ASKED_CLASS(QORIFLTypeExpositionInstance, QORBaseUnknown, "qorhost")

unsigned char QORImmRFLPNavigatorTypingServices::IsFLITFModeActivated() {
  QORSimJournal::Call("IsFLITFModeActivated");
  return QORSimAnsweredValue("IsFLITFModeActivated", static_cast<unsigned char>(0),
                             [] { return QORSimHost::State().settings.flitfMode; });
}
