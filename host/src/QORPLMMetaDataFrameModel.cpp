// The base metadata-frame model: an empty frame. Each kind of PLM object's
// frame derives from it and shows that object's attributes.
#include "QORPLMMetaDataFrameModel.h"

#include "QORMetaClass.h"

QOR_IMPLEMENT_CLASS(QORPLMMetaDataFrameModel, QORBaseUnknown, "qorhost")

HRESULT QORPLMMetaDataFrameModel::GetListOfAttributes(QORListValQORString& /*names*/) const { return S_OK; }

HRESULT QORPLMMetaDataFrameModel::GetListOfModifiedAttributes(QORListValQORString& /*names*/) const { return S_OK; }

HRESULT QORPLMMetaDataFrameModel::GetParameter(QORString const& /*name*/, QORIVrmParm_var& /*parameter*/) const {
  return E_FAIL;
}
