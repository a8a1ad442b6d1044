// The application frame of the simulated host: one layout, whose current
// window is the host state's.
#include "QORFrmLayout.h"

#include "QORAskedClassName.h"
#include "QORMetaClass.h"
#include "QORViewer.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"

QOR_IMPLEMENT_ASKED_CLASS(QORFrmWindow, QORBaseUnknown, "qorhost")

QORViewer* QORFrmWindow::GetViewer() const {
  return QORSimAnsweredObject("GetViewer", []() -> QORViewer* { return nullptr; });
}

QORFrmLayout* QORFrmLayout::GetCurrentLayout() {
  static QORFrmLayout layout;
  return QORSimAnsweredObject("GetCurrentLayout", [] { return QORSimHost::State().hasLayout ? &layout : nullptr; });
}

QORFrmWindow* QORFrmLayout::GetCurrentWindow() const {
  return QORSimAnsweredObject("GetCurrentWindow", [] { return QORSimHost::State().currentWindow.GetPointer(); });
}
