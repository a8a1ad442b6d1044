/// \file
/// The host services QORPLMEditorServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORIVrmParm.h"
#include "QORListVal.h"
#include "QORStatus.h"

/// Services of the PLM editors.
class QOR_HOST_API QORPLMEditorServices {
 public:
  /// 1 when the editor shows its model through a 3D viewpoint.
  static unsigned char Use3DViewpoint();

  /// Appends to `references` the references connected to `object`, and to
  /// `farReferences` those connected to them in turn (one step further),
  /// each in the order of the connections. `object` is only read; it is
  /// passed by reference as the host always passed it.
  /// On failure: `object` unchanged; `references`, `farReferences` written
  /// (what they held, then what the host could append).
  [[nodiscard]] static HRESULT GetAllConnectedReferences(QORBaseUnknown_var& object,
                                                         QORListValQORBaseUnknown_var& references,
                                                         QORListValQORBaseUnknown_var& farReferences);

  /// Writes each parameter's value to the attribute of the same name of
  /// `object`, which must offer QORIVrmObject (E_INVALIDARG otherwise).
  [[nodiscard]] static HRESULT SetAttributes(QORBaseUnknown_var object, QORListValQORIVrmParm_var parameters);
};
