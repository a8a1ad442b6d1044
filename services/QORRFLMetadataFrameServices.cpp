// Collection, display and write-back of a metadata frame's attribute
// parameters. Relies on the host's frame model, its knowledge parameters and
// values, and the PLM editors' SetAttributes.
#include "QORRFLMetadataFrameServices.h"

#include "QORIValue.h"
#include "QORIVrmObject.h"
#include "QORListVal.h"
#include "QORPLMEditorServices.h"
#include "QORPLMMetaDataFrameModel.h"

namespace {

// Written back whenever the frame shows them, and always in the second pass.
constexpr char const* kAlwaysWritten[] = {"V_Direction", "V_Category", "V_discipline", "V_nature"};

bool IsAlwaysWritten(QORString const& name) {
  for (char const* always : kAlwaysWritten) {
    if (name.Compare(always) == 0) return true;
  }
  return false;
}

// The model as a frame model; null for anything else, so that a wrong object
// is treated like a missing one instead of being called into.
QORPLMMetaDataFrameModel const* AsFrameModel(QORBaseUnknown const* model) {
  return dynamic_cast<QORPLMMetaDataFrameModel const*>(model);
}

// The names to look up: the modified ones, then those of the always-written
// attributes that the frame shows and that were not modified.
QORListValQORString NamesToWrite(QORPLMMetaDataFrameModel const& frame) {
  QORListValQORString modified;
  QORListValQORString all;
  // status not looked at: the list tells (an unwritten one stays empty).
  static_cast<void>(frame.GetListOfModifiedAttributes(modified));
  // status not looked at: the list tells.
  static_cast<void>(frame.GetListOfAttributes(all));
  for (char const* always : kAlwaysWritten) {
    if (all.Locate(always, 1) >= 1 && modified.Locate(always, 1) < 1) modified.Append(always);
  }
  return modified;
}

}  // namespace

void QORRFLMetadataFrameServices::GetVrmParameters(QORBaseUnknown const* model, QORListValQORIVrmParm_var& firstList,
                                                   QORListValQORIVrmParm_var& secondList) {
  QORPLMMetaDataFrameModel const* frame = AsFrameModel(model);
  if (frame == nullptr) return;
  QORListValQORString const names = NamesToWrite(*frame);
  // Sorted apart and appended once all are found: a lookup through which the
  // host raises its error leaves the caller's lists as they were.
  QORListValQORIVrmParm_var first;
  QORListValQORIVrmParm_var second;
  int const count = names.Size();
  for (int position = 1; position <= count; ++position) {
    QORString const& name = names[position];
    QORIVrmParm_var parameter;
    if (QORFailed(frame->GetParameter(name, parameter)) || !parameter) continue;
    if (IsAlwaysWritten(name) || parameter->IsDiscriminant().Value() != 0) {
      second.Append(parameter);
    } else {
      first.Append(parameter);
    }
  }
  for (QORIVrmParm_var const& parameter : first) firstList.Append(parameter);
  for (QORIVrmParm_var const& parameter : second) secondList.Append(parameter);
}

HRESULT QORRFLMetadataFrameServices::GetVrmValueAsString(QORBaseUnknown const* model, QORString const& name,
                                                         QORUnicodeString& text) {
  QORPLMMetaDataFrameModel const* frame = AsFrameModel(model);
  if (frame == nullptr) return E_INVALIDARG;
  QORIVrmParm_var parameter;
  if (QORFailed(frame->GetParameter(name, parameter)) || !parameter) return E_FAIL;
  QORIValue_var const value = parameter;
  if (!value) return E_FAIL;
  text = value->Show();
  return S_OK;
}

HRESULT QORRFLMetadataFrameServices::SetModifiedAttributes(QORBaseUnknown_var const& object,
                                                           QORPLMMetaDataFrameModel* model) {
  if (QORIVrmObject_var const vrmObject = object; !vrmObject || model == nullptr) return E_INVALIDARG;
  QORListValQORIVrmParm_var firstList;
  QORListValQORIVrmParm_var secondList;
  GetVrmParameters(model, firstList, secondList);
  // status not looked at: the attributes are written as far as the host goes,
  // and the second list is written whatever became of the first.
  static_cast<void>(QORPLMEditorServices::SetAttributes(object, firstList));
  // status not looked at: the attributes are written as far as the host goes.
  static_cast<void>(QORPLMEditorServices::SetAttributes(object, secondList));
  return S_OK;
}
