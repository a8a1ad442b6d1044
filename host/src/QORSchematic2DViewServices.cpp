// Which reference a view belongs to. The simulated scene keeps that relation
// on the view itself (QORSimDifView::linkedReference).
#include "QORSchematic2DViewServices.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimViews.h"

namespace {
QORBaseUnknown_var LinkedReferenceOf(QORIDifView_var const& view) {
  auto const* simView = dynamic_cast<QORSimDifView const*>(view.GetPointer());
  return simView != nullptr ? simView->linkedReference : QORBaseUnknown_var();
}
}  // namespace

// A failure armed on the call (QORSimFaults) leaves the result as it was; an
// armed answer with a failing status reports a problem the host got over,
// its work done.
HRESULT QORSchematic2DViewServices::CheckViewForLinkedRef(QORIDifView_var view, QORListValQORBaseUnknown_var references,
                                                          QORBaseUnknown_var& result) {
  QORSimJournal::Call("CheckViewForLinkedRef", view, references.Size());
  return QORSimAnswered("CheckViewForLinkedRef", [&] {
    if (!view) return E_INVALIDARG;
    if (QORBaseUnknown_var const linked = LinkedReferenceOf(view)) {
      int const position = references.Locate(linked);
      if (position >= 1) result = references[position];
    }
    return S_OK;
  });
}
