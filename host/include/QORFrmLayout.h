/// \file
/// The application frame: the current layout and its current window.
///
/// Neither call takes a reference: the layout and its windows belong to the
/// application and outlive any command that asks for them.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHostExport.h"

class QORViewer;

/// A window of the application frame. Editor windows derive from it and offer
/// their editor's interfaces (QORISch2DEditorWindow, QORIFLEditorWindow).
class QOR_HOST_API QORFrmWindow : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORFrmWindow)

 public:
  /// The window's viewer, or null; no reference is taken.
  virtual QORViewer* GetViewer() const;
};

/// The application frame's layout of windows.
class QOR_HOST_API QORFrmLayout {
 public:
  /// The application's current layout, or null when there is none. No
  /// reference: the layout outlives any command.
  static QORFrmLayout* GetCurrentLayout();
  /// The layout's current window, or null. No reference is taken; the
  /// window stays open while a command that asked for it runs, and a caller
  /// that keeps it longer takes a reference of its own (AddRef).
  QORFrmWindow* GetCurrentWindow() const;
};
