/// \file
/// The knowledge parameters of a metadata frame that are to be written back to
/// a PLM object, a parameter's value as text, and the write-back itself.
#pragma once

#include "QORHandle.h"
#include "QORIVrmParm.h"
#include "QORString.h"
#include "TolvarinExport.h"

class QORPLMMetaDataFrameModel;

/// Three static services that turn the model of the host's metadata frame
/// into knowledge parameters and write them back to a PLM object. Stateless;
/// every reference taken during a call is released before it returns; no
/// service calls through a null handle, so none raises the host's error.
///
/// The frame model is checked: an object that is not a
/// QORPLMMetaDataFrameModel is treated exactly like a null model, never
/// called into.
class TOLVARIN_API QORRFLMetadataFrameServices {
 public:
  /// Appends the parameters of the frame's modified attributes to the two
  /// lists, in the frame's order: to `secondList` those that must be written
  /// last (the attributes "V_Direction", "V_Category", "V_discipline",
  /// "V_nature" and the discriminant ones), to `firstList` the others. The four
  /// attributes are taken whenever the frame shows them, modified or not. An
  /// attribute whose parameter cannot be found is skipped, without a report.
  /// Does nothing when `model` is null or not a QORPLMMetaDataFrameModel;
  /// never empties a list.
  static void GetVrmParameters(QORBaseUnknown const* model, QORListValQORIVrmParm_var& firstList,
                               QORListValQORIVrmParm_var& secondList);

  /// Sets `text` to the value of the attribute `name` as the host shows it.
  /// \return S_OK; E_INVALIDARG when `model` is null or not a
  ///         QORPLMMetaDataFrameModel; E_FAIL when the attribute has no
  ///         parameter or the parameter no value. `text` is left untouched on
  ///         every failure.
  static HRESULT GetVrmValueAsString(QORBaseUnknown const* model, QORString const& name, QORUnicodeString& text);

  /// Writes the frame's parameters (see GetVrmParameters) back to `object` in
  /// two passes, the first list and then the second, both also when empty.
  /// \return E_INVALIDARG, and nothing written, when `model` is null or
  ///         `object` does not offer QORIVrmObject; S_OK otherwise, whatever
  ///         the writes report.
  static HRESULT SetModifiedAttributes(QORBaseUnknown_var const& object, QORPLMMetaDataFrameModel* model);
};
