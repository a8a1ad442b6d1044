// Windows of the simulated application frame: a 2D schematic editor window,
// an FL editor window with its auto-routing preview, and a window of any
// other kind. Put one in QORSimHost::State().currentWindow.
#pragma once

#include "QORComponent.h"
#include "QOREditorWindows.h"
#include "QORFrmLayout.h"
#include "QORHostExport.h"
#include "qorsim/QORSimAutoRoutePreview.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimViewer.h"

// The bases of the classes below, instantiated once in the host library
// and exported from it.
extern template class QOR_HOST_API QORComponent<QORFrmWindow, QORISch2DEditorWindow>;
extern template class QOR_HOST_API QORComponent<QORFrmWindow, QORIFLEditorWindow>;
extern template class QOR_HOST_API QORComponent<QORFrmWindow>;

// Registered as QORSchematic2DWindowClassName ("QOREleSchematic2DWindow").
class QOR_HOST_API QORSimSchematicWindow : public QORComponent<QORFrmWindow, QORISch2DEditorWindow> {
  QOR_DECLARE_CLASS(QORSimSchematicWindow)

 public:
  QORViewer* GetViewer() const override {
    return QORSimAnsweredObject("GetViewer", [this]() -> QORViewer* { return viewer.GetPointer(); });
  }
  HRESULT GetViewObject(QORViewObject** out) override;

  QORHandle<QORSimViewer> viewer;
  QORHandle<QORSimViewObject> viewObject;
  HRESULT viewObjectStatus = S_OK;  // returned by GetViewObject (with the object, if any)
};

// Registered as "QORFLEditorWindow". The auto-routing preview object is made
// at the first registration and kept by the window until it is destroyed, so
// that a test can read what the preview was fed after the agent is gone.
//
// Closing the window (destroying it) while registrations are outstanding
// breaks the host's contract: the ledger records it (QORSimLedger), and the
// preview is kept alive until the host is reset, so that the agent holding it
// does not call through a dead object. So does an unregistration that no
// registration preceded.
class QOR_HOST_API QORSimFLEditorWindow : public QORComponent<QORFrmWindow, QORIFLEditorWindow> {
  QOR_DECLARE_CLASS(QORSimFLEditorWindow)

 public:
  QORSimFLEditorWindow() = default;
  ~QORSimFLEditorWindow() override;
  QORSimFLEditorWindow(QORSimFLEditorWindow const&) = delete;
  QORSimFLEditorWindow& operator=(QORSimFLEditorWindow const&) = delete;

  QORViewer* GetViewer() const override {
    return QORSimAnsweredObject("GetViewer", [this]() -> QORViewer* { return viewer.GetPointer(); });
  }
  QORViewObject* GetViewObject() override {
    return QORSimAnsweredObject("QORIFLEditorWindow::GetViewObject",
                                [this]() -> QORViewObject* { return viewObject.GetPointer(); });
  }
  HRESULT RegisterAutoRoutingPreview(QORAutoRoutePreview** slot, unsigned char show) override;
  HRESULT UnregisterAutoRoutingPreview() noexcept override;

  QORHandle<QORSimViewer> viewer;
  QORHandle<QORSimViewObject> viewObject;
  QORHandle<QORSimAutoRoutePreview> autoRoutePreview;
  int registrations = 0;  // registered users now
  int registerCalls = 0;
  int unregisterCalls = 0;
  unsigned char lastShow = 0;
};

// Registered as "QORSimOtherWindow": a frame window of no editor kind.
class QOR_HOST_API QORSimOtherWindow : public QORComponent<QORFrmWindow> {
  QOR_DECLARE_CLASS(QORSimOtherWindow)

 public:
  QORViewer* GetViewer() const override {
    return QORSimAnsweredObject("GetViewer", [this]() -> QORViewer* { return viewer.GetPointer(); });
  }

  QORHandle<QORSimViewer> viewer;
};
