/*
 * Reads a preview's point list and ortho-mode list together with the change record kept for each,
 * and resets both records in Mark. The ortho-mode reads and Mark call Update on the preview first,
 * while the point reads take the stored points as they are.
 */
#include "qorsim/QORSimPreviewChanges.h"

QORPolylinePreviewChanges::List QORPolylinePreviewChanges::Points() const noexcept {
  QORPolylinePreviewWrapper::ListChanges const& changes = _preview._pointChanges;
  return List{changes.head, changes.keptFrom, changes.kept, _preview._points.size()};
}

QORPolylinePreviewChanges::List QORPolylinePreviewChanges::OrthoMode() const {
  _preview.Update();
  QORPolylinePreviewWrapper::ListChanges const& changes = _preview._orthoChanges;
  // Items before begin do not count: 10 items with begin at 4 give a size of 6.
  return List{changes.head, changes.keptFrom, changes.kept, _preview._ortho.items.size() - _preview._ortho.begin};
}

QORMathPoint2D QORPolylinePreviewChanges::PointAt(std::size_t index, int& direction) const noexcept {
  QORPolylinePreviewWrapper::Point const& point = _preview._points[index];
  direction = point.direction;
  return point.at;
}

QORMathPoint2D QORPolylinePreviewChanges::OrthoModeAt(std::size_t index) const {
  _preview.Update();
  return _preview._ortho.items[_preview._ortho.begin + index];
}

void QORPolylinePreviewChanges::Mark() const {
  _preview.Update();
  // With 5 points the reset record is {0, 0, 5}: the whole list counts as kept.
  _preview._pointChanges = QORPolylinePreviewWrapper::ListChanges{0, 0, _preview._points.size()};
  _preview._orthoChanges =
      QORPolylinePreviewWrapper::ListChanges{0, 0, _preview._ortho.items.size() - _preview._ortho.begin};
}
