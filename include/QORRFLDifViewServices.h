/// \file
/// Lookups about a diagram view: the component it presents (its context) and
/// the reference that owns it.
#pragma once

#include "QORHandle.h"
#include "QORStatus.h"
#include "TolvarinExport.h"

/// Two static services that the host's diagram commands call about a diagram
/// view. Stateless; every reference taken during a call is released before
/// it returns; failures are E_FAIL only, never E_INVALIDARG, and never raise
/// the host's error.
class TOLVARIN_API QORRFLDifViewServices {
 public:
  /// Sets `context` to the component that `view` presents, found through its
  /// QORIDifPresentedComponentAccess; the view may be any object offering it.
  /// \return S_OK, also when the presented object gives no component:
  ///         `context` is then null. E_FAIL, with `context` untouched, when the
  ///         object offers no access or presents nothing.
  static HRESULT GetViewContext(QORBaseUnknown_var const& view, QORBaseUnknown_var& context);

  /// Sets `owner` to the reference that owns `view` (a view, or a view
  /// instance, whose own view is then used, even when it is null): the
  /// reference connected to the view's context that the view is linked to.
  /// It never looks at the statuses of the host's lookups, only at what they
  /// give.
  /// \return S_OK with `owner` set; E_FAIL, with `owner` untouched, when the
  ///         handle is null, the object is neither a view nor a view
  ///         instance, the view has no context, or no connected reference is
  ///         linked to it.
  static HRESULT GetViewOwner(QORBaseUnknown_var const& view, QORBaseUnknown_var& owner);
};
