/// \file
/// The editor windows the link agent meets: the 2D schematic editor window and
/// the FL (functional/logical) editor window, each a QORFrmWindow that offers
/// its editor's interface.
#pragma once

#include "QORFrmLayout.h"
#include "QORHandle.h"
#include "QORHostExport.h"

class QORAutoRoutePreview;
class QORViewObject;

/// The interface of a 2D schematic editor window.
class QOR_HOST_API QORISch2DEditorWindow : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORISch2DEditorWindow)

 public:
  /// Writes the window's view object into *viewObject (no reference is taken:
  /// the window keeps it). E_FAIL and null when the window has none.
  [[nodiscard]] virtual HRESULT GetViewObject(QORViewObject** viewObject) = 0;
};

/// The interface of an FL (functional/logical) editor window, which also owns
/// the editor's auto-routing preview.
class QOR_HOST_API QORIFLEditorWindow : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIFLEditorWindow)

 public:
  /// The window's view object, or null; no reference is taken.
  virtual QORViewObject* GetViewObject() = 0;
  /// Registers a user of the window's auto-routing preview and writes the
  /// preview object into *slot. `show` 1 shows it. The window owns the object;
  /// the caller takes no reference and must call UnregisterAutoRoutingPreview
  /// once it stops using it.
  ///
  /// The preview lives as long as the window. A command whose agent
  /// registered ends, and the agent with it, before the window closes: the
  /// host never closes a window while one of its registrations is
  /// outstanding, and the caller may keep the raw preview pointer until it
  /// unregisters.
  [[nodiscard]] virtual HRESULT RegisterAutoRoutingPreview(QORAutoRoutePreview** slot, unsigned char show) = 0;
  /// Undoes one RegisterAutoRoutingPreview.
  [[nodiscard]] virtual HRESULT UnregisterAutoRoutingPreview() = 0;
};

/// A handle on QORISch2DEditorWindow: null when the window is no schematic
/// editor window.
using QORISch2DEditorWindow_var = QORHandle<QORISch2DEditorWindow>;
/// A handle on QORIFLEditorWindow: null when the window is no FL editor window.
using QORIFLEditorWindow_var = QORHandle<QORIFLEditorWindow>;
