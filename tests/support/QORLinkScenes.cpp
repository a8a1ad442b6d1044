/*
 * Drives one link agent with pointer events and gives back what its previews hold; both kinds of
 * pointer move end in Move.
 */
#include "QORLinkScenes.h"

std::vector<QORSimAutoRoutePreview::Update> AutoRouteUpdates(QORSimFLEditorWindow const& window) {
  // A window without a preview gives the same empty list as a preview without updates.
  if (!window.autoRoutePreview) return {};
  return window.autoRoutePreview->GetUpdates();
}

QORLinkGesture::QORLinkGesture() : _agent(MakeAgent()), _command(MakeCommand()) {}

std::vector<QORPreviewPoint> QORLinkGesture::Preview() const {
  QORPolylinePreviewWrapper const* preview = State().Preview();
  return preview != nullptr ? PreviewPoints(*preview) : std::vector<QORPreviewPoint>{};
}

void QORLinkGesture::MoveTo(double x, double y) { Move(nullptr, MakeIndicationNotification(x, y).GetPointer()); }

void QORLinkGesture::MoveOver(QORBaseUnknown_var const& object, double x, double y) {
  Move(PathTo(object).GetPointer(), MakeIndicationNotification(x, y).GetPointer());
}

void QORLinkGesture::Move(QORPathElement* path, QORNotification* notification) {
  // The precheck's answer is dropped, so the notification is decoded even after a refusal.
  if (path != nullptr) static_cast<void>(Agent().PrecheckPath(path));
  static_cast<void>(Agent().DecodeNotification(_command.GetPointer(), notification));
}
