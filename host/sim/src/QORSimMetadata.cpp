// Scene objects of the simulated metadata frame.
#include "qorsim/QORSimMetadata.h"

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QOR_IMPLEMENT_CLASS(QORSimVrmParm, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimMetaDataFrameModel, QORPLMMetaDataFrameModel, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimVrmObject, QORBaseUnknown, "qorhost")

namespace {
// Appends to what the list already holds, without clearing it. The names are delivered even when
// the status is a failure, so a scene can pair a failing answer with a filled list.
HRESULT AppendNames(std::vector<std::string> const& from, QORListValQORString& to, HRESULT status) {
  for (std::string const& name : from) to.Append(QORString(name));
  return status;
}
}  // namespace

HRESULT QORSimVrmParm::QueryInterface(QORGuid const& iid, void** out) {
  // A parameter without a value must not be seen as a QORIValue although the class implements it,
  // so that one interface is refused and the output nulled. Other requests go to the base.
  if (!hasValue && iid == QORIValue::InterfaceId()) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimMetaDataFrameModel::GetListOfAttributes(QORListValQORString& names) const {
  QORSimJournal::Call("GetListOfAttributes", this);
  return QORSimAnswered("GetListOfAttributes", [&] { return AppendNames(attributes, names, attributesStatus); });
}

HRESULT QORSimMetaDataFrameModel::GetListOfModifiedAttributes(QORListValQORString& names) const {
  QORSimJournal::Call("GetListOfModifiedAttributes", this);
  return QORSimAnswered("GetListOfModifiedAttributes", [&] { return AppendNames(modified, names, modifiedStatus); });
}

HRESULT QORSimMetaDataFrameModel::GetParameter(QORString const& name, QORIVrmParm_var& parameter) const {
  QORSimJournal::Call("GetParameter", this, name.Str());
  return QORSimAnswered("GetParameter", [&] {
    auto const found = parameters.find(name.Str());
    // A name that is not found leaves the caller's parameter as it was.
    if (found != parameters.end()) parameter = found->second;
    auto const status = lookupStatuses.find(name.Str());
    // A status set for this name overrides the outcome of the lookup. With a failing status set
    // for a parameter that exists, the caller gets both the parameter and the failure; with S_OK
    // set for an absent one, success and an untouched parameter.
    if (status != lookupStatuses.end()) return status->second;
    return found != parameters.end() ? S_OK : E_FAIL;
  });
}

// The bases of the scene classes, instantiated and exported here once.
template class QORComponent<QORIVrmParm, QORIValue>;
template class QORComponent<QORIVrmObject>;
