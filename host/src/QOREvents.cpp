// Event objects and the FL editor's auto-routing preview.
#include "QOREvents.h"

#include "QORAskedClassName.h"
#include "QORAutoRoutePreview.h"
#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QOR_IMPLEMENT_ASKED_CLASS(QOR2DIndication, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_ASKED_CLASS(QORGraphicElementIntersection, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_ASKED_CLASS(QORMouseEvent, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORAutoRoutePreview, QORBaseUnknown, "qorhost")

// Routing is the editor's: the host's preview takes any two ends.
HRESULT QORAutoRoutePreview::UpdatePreview(QORBaseUnknown_var const& /*origin*/, float /*originX*/, float /*originY*/,
                                           unsigned /*originSide*/, QORBaseUnknown_var const& /*target*/,
                                           float /*targetX*/, float /*targetY*/, unsigned /*targetSide*/) {
  QORSimJournal::Call("UpdatePreview", this);
  return QORSimAnswered("UpdatePreview", [] { return S_OK; });
}
