// The PLM editors' model services: the references connected to an object,
// and the write-back of knowledge parameters. The simulated scene keeps
// connections on QORSimPLMReference and attributes on QORSimVrmObject.
#include <string>

#include "QORIValue.h"
#include "QORIVrmObject.h"
#include "QORPLMEditorServices.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimMetadata.h"
#include "qorsim/QORSimViews.h"

namespace {
void AppendConnections(QORBaseUnknown_var const& object, QORListValQORBaseUnknown_var& to) {
  auto const* reference = dynamic_cast<QORSimPLMReference const*>(object.GetPointer());
  if (reference == nullptr) return;
  for (QORBaseUnknown_var const& connected : reference->connectedReferences) to.Append(connected);
}

std::string NamesOf(QORListValQORIVrmParm_var const& parameters) {
  std::string names;
  for (QORIVrmParm_var const& parameter : parameters) {
    if (!names.empty()) names += ',';
    names += parameter ? parameter->GetName() : "null";
  }
  return names;
}
}  // namespace

// A failure armed on the call (QORSimFaults) leaves the lists as they were.
HRESULT QORPLMEditorServices::GetAllConnectedReferences(QORBaseUnknown_var& object,
                                                        QORListValQORBaseUnknown_var& references,
                                                        QORListValQORBaseUnknown_var& farReferences) {
  QORSimJournal::Call("GetAllConnectedReferences", object);
  return QORSimAnswered("GetAllConnectedReferences", [&] {
    if (!object) return E_INVALIDARG;
    QORListValQORBaseUnknown_var direct;
    AppendConnections(object, direct);
    for (QORBaseUnknown_var const& reference : direct) {
      references.Append(reference);
      AppendConnections(reference, farReferences);
    }
    return S_OK;
  });
}

// Journals the object and the parameters' names, in order. A failure armed on
// the call (QORSimFaults) writes nothing.
HRESULT QORPLMEditorServices::SetAttributes(QORBaseUnknown_var object, QORListValQORIVrmParm_var parameters) {
  if (QORSimJournal::IsEnabled()) QORSimJournal::Call("SetAttributes", object, NamesOf(parameters));
  return QORSimAnswered("SetAttributes", [&] {
    QORIVrmObject_var const target(object);
    if (!target) return E_INVALIDARG;
    auto* const simObject = dynamic_cast<QORSimVrmObject*>(target.GetPointer());
    for (QORIVrmParm_var const& parameter : parameters) {
      if (!parameter || simObject == nullptr) continue;
      QORIValue_var const value(parameter);
      simObject->attributes[parameter->GetName()] = value ? value->Show().ConvertToUTF8() : std::string();
    }
    return S_OK;
  });
}
