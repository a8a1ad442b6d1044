// View services of the RFLP editors: the occurrence a picked path designates.
#include "QORRFLPLMBaseViewServices.h"

#include <cstddef>
#include <vector>

#include "QORDialog.h"
#include "QORISch2DComponent.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

// Searches a path for the last element that counts as an occurrence: one that is of either
// occurrence class, or that converts to a port, component or route interface. A null element does
// not count, and a null path or one without a match gives a null handle.
bool IsOccurrence(QORBaseUnknown_var const& element) {
  if (!element) return false;
  if (element->IsAKindOf(QORRFLPLMInstanceOccurrence::ClassName()) == 1) return true;
  if (element->IsAKindOf(QORRFLPLMPortOccurrence::ClassName()) == 1) return true;
  return QORISch2DPort_var(element) || QORISch2DComponent_var(element) || QORISch2DRoute_var(element);
}

}  // namespace

QORBaseUnknown_var QORRFLPLMBaseViewServices::GiveOccurenceFromPLMObject(QORPathElement* path) {
  QORSimJournal::Call("GiveOccurenceFromPLMObject", path);
  return QORSimAnsweredObject("GiveOccurenceFromPLMObject", [path] {
    if (path == nullptr) return QORBaseUnknown_var();
    // The host's own questions to the elements are no calls of its caller's.
    QORSimFaults::Unarmed const own;
    std::vector<QORBaseUnknown_var> const& elements = path->GetElements();
    for (std::size_t i = elements.size(); i-- > 0;) {
      if (IsOccurrence(elements[i])) return elements[i];
    }
    return QORBaseUnknown_var();
  });
}
