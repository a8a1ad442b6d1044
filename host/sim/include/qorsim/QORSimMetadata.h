// Scene objects of the simulated metadata frame: the frame's model, the
// knowledge parameters behind its attributes, and the PLM object they are
// written back to. Plain classes with public data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QORComponent.h"
#include "QORHostExport.h"
#include "QORIValue.h"
#include "QORIVrmObject.h"
#include "QORIVrmParm.h"
#include "QORPLMMetaDataFrameModel.h"

// The bases of the classes below, instantiated once in the host library
// and exported from it.
extern template class QOR_HOST_API QORComponent<QORIVrmParm, QORIValue>;
extern template class QOR_HOST_API QORComponent<QORIVrmObject>;

// A knowledge parameter. Without `hasValue` it refuses QORIValue.
class QOR_HOST_API QORSimVrmParm : public QORComponent<QORIVrmParm, QORIValue> {
  QOR_DECLARE_CLASS(QORSimVrmParm)

 public:
  using QORBaseUnknown::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override;

  char const* GetName() const override { return name.c_str(); }
  QORVrm::Boolean IsDiscriminant() const override { return QORVrm::Boolean(discriminant); }
  QORUnicodeString Show() const override { return QORUnicodeString(text); }

  std::string name;
  std::uint16_t discriminant = 0;  // any non-zero value is yes
  std::string text;                // the value as shown
  bool hasValue = true;
};

// The model of a metadata frame. The lists are filled from `attributes` and
// `modified` and then return their status. The lookup fills the handle from
// `parameters` when the name is there; it returns the name's entry in
// `lookupStatuses` when it has one, else S_OK when found and E_FAIL when not.
class QOR_HOST_API QORSimMetaDataFrameModel : public QORPLMMetaDataFrameModel {
  QOR_DECLARE_CLASS(QORSimMetaDataFrameModel)

 public:
  HRESULT GetListOfAttributes(QORListValQORString& names) const override;
  HRESULT GetListOfModifiedAttributes(QORListValQORString& names) const override;
  HRESULT GetParameter(QORString const& name, QORIVrmParm_var& parameter) const override;

  std::vector<std::string> attributes;  // every attribute shown, in frame order
  std::vector<std::string> modified;    // in the order of the modifications; may repeat
  std::map<std::string, QORIVrmParm_var> parameters;
  std::map<std::string, HRESULT> lookupStatuses;
  HRESULT attributesStatus = S_OK;
  HRESULT modifiedStatus = S_OK;
};

// A PLM object with attributes; QORPLMEditorServices::SetAttributes writes
// each parameter's shown value into `attributes` under its name.
class QOR_HOST_API QORSimVrmObject : public QORComponent<QORIVrmObject> {
  QOR_DECLARE_CLASS(QORSimVrmObject)

 public:
  std::map<std::string, std::string> attributes;
};
