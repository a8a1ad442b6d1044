// Path objects of the simulated editors.
#include "qorsim/QORSimPaths.h"

#include <vector>

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QOR_IMPLEMENT_CLASS(QORSimFLTypeExpositionInstance, QORIFLTypeExpositionInstance, "qorhost")

HRESULT QORSimGphHandlerSelection::GetSelectedObject(QORBaseUnknown** object) {
  QORSimJournal::Call("GetSelectedObject", selected);
  // Checked after journaling, so a refused call still leaves an entry, and before the first write
  // through the pointer.
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  auto const work = [&] {
    // A failing status hands out nothing, even when something is selected; the output stays null.
    if (QORFailed(status)) return status;
    *object = selected.GetPointer();
    // The caller receives a reference of its own. With nothing selected the output is null but the
    // status is still returned, so success does not imply an object.
    if (*object != nullptr) (*object)->AddRef();
    return status;
  };
  return QORSimAnswered("GetSelectedObject", work, *object);
}

QORHandle<QORPathElement> QORSimMakePath(std::initializer_list<QORBaseUnknown_var> elements) {
  return QORAdopt(new QORPathElement(std::vector<QORBaseUnknown_var>(elements)));
}

// The handler is added after the elements of above, so {a, b} gives the path a, b, handler. The
// selected object itself is not an element; it is reached through the handler's GetSelectedObject.
QORHandle<QORPathElement> QORSimMakeHandlerPath(QORBaseUnknown_var const& selected,
                                                std::initializer_list<QORBaseUnknown_var> above) {
  QORHandle<QORPathElement> path = QORSimMakePath(above);
  QORHandle<QORSimGphHandlerSelection> handler = QORAdopt(new QORSimGphHandlerSelection);
  handler->selected = selected;
  path->AddElement(handler);
  return path;
}

// The bases of the scene classes, instantiated and exported here once.
template class QORComponent<QORIRFLPLMGphHandlerSelection>;
template class QORComponent<QORIFLTypeInstance>;
template class QORComponent<QORIFLTypeExpositionInstance>;
