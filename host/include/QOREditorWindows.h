/// \file
/// The editor windows the link agent meets: the 2D schematic editor window and
/// the FL (functional/logical) editor window, each a QORFrmWindow that offers
/// its editor's interface.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORFrmLayout.h"
#include "QORHandle.h"
#include "QORHostExport.h"

class QORAutoRoutePreview;
class QORViewObject;

/// The class name under which the host registers its 2D schematic editor
/// window: a QORFrmWindow for which IsAKindOf of this name is 1 is a
/// schematic editor window, and the link agent gives it a schematic
/// (type 2) preview. Valid for the life of the process.
inline constexpr char QORSchematic2DWindowClassName[] = "QOREleSchematic2DWindow";

/// The interface of a 2D schematic editor window.
class QOR_HOST_API QORISch2DEditorWindow : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DEditorWindow)

 public:
  /// Writes the window's view object into *viewObject (no reference is taken:
  /// the window keeps it, and it lives as long as the window). E_FAIL and
  /// null when the window has none.
  /// On failure: `viewObject` written (null).
  [[nodiscard]] virtual HRESULT GetViewObject(QORViewObject** viewObject) = 0;
};

/// The interface of an FL (functional/logical) editor window, which also owns
/// the editor's auto-routing preview.
///
/// Registrations of the auto-routing preview are counted per window: each
/// successful RegisterAutoRoutingPreview is one registration, and each
/// UnregisterAutoRoutingPreview undoes one of them. All users share the one
/// preview object, so which registration an unregistration undoes makes no
/// difference. A user unregisters from the window it registered with, not
/// from whichever window is current: the current window may change at any
/// time, during a command too (the user moves to another window). The window
/// stays open while registrations are outstanding; a user that holds a
/// reference on the window keeps the object alive in any case.
class QOR_HOST_API QORIFLEditorWindow : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIFLEditorWindow)

 public:
  /// The window's view object, or null; no reference is taken, and it lives
  /// as long as the window.
  virtual QORViewObject* GetViewObject() = 0;
  /// Registers a user of the window's auto-routing preview and writes the
  /// preview object into *slot: never null on success. `show` non-zero shows
  /// the preview while the registration lasts; 0 registers without showing
  /// it (it is still routed and fed, and shown if another user asks). The
  /// window owns the object; the caller takes no reference, may keep the raw
  /// pointer until it unregisters, and must then call
  /// UnregisterAutoRoutingPreview on this same window once. A failed
  /// registration registers nothing and needs no unregistration.
  /// E_INVALIDARG for a null `slot`.
  /// On failure: `slot` written (null).
  [[nodiscard]] virtual HRESULT RegisterAutoRoutingPreview(QORAutoRoutePreview** slot, unsigned char show) = 0;
  /// Undoes one RegisterAutoRoutingPreview of this window. With no
  /// registration outstanding it changes nothing and returns E_FAIL: that
  /// is a caller's error. Never raises: users undo their registration from
  /// their destructors.
  [[nodiscard]] virtual HRESULT UnregisterAutoRoutingPreview() noexcept = 0;
};

/// A handle on QORISch2DEditorWindow: null when the window is no schematic
/// editor window.
using QORISch2DEditorWindow_var = QORHandle<QORISch2DEditorWindow>;
/// A handle on QORIFLEditorWindow: null when the window is no FL editor window.
using QORIFLEditorWindow_var = QORHandle<QORIFLEditorWindow>;
