/// \file
/// The host class QORPLMMetaDataFrameModel.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHostExport.h"
#include "QORIVrmParm.h"
#include "QORListVal.h"
#include "QORString.h"

/// The model behind the host's metadata frame, where the user edits the
/// attributes of a PLM object: which attributes the frame shows, which the
/// user changed, and the knowledge parameter behind each.
///
/// Each kind of PLM object supplies its own model; this base one shows an
/// empty frame.
class QOR_HOST_API QORPLMMetaDataFrameModel : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORPLMMetaDataFrameModel)

 public:
  /// Appends the names of all attributes the frame shows, in frame order.
  /// On failure: `names` written (what it held, then the names the host
  /// could read).
  [[nodiscard]] virtual HRESULT GetListOfAttributes(QORListValQORString& names) const;
  /// Appends the names of the attributes the user modified, in the order of
  /// the modifications; an attribute modified twice may be listed twice.
  /// On failure: `names` written (what it held, then the names the host
  /// could read).
  [[nodiscard]] virtual HRESULT GetListOfModifiedAttributes(QORListValQORString& names) const;
  /// Sets `parameter` to the knowledge parameter of the attribute `name`.
  /// A negative status, and the handle left as it was, when there is none.
  /// On failure: `parameter` written (what it held, or a parameter the host
  /// found).
  [[nodiscard]] virtual HRESULT GetParameter(QORString const& name, QORIVrmParm_var& parameter) const;
};
