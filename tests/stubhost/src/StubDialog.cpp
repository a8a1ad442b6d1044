// The stub host's dialog framework, application frame, viewer and preview:
// no application around them, so no layout, no window and a preview that
// draws nothing and holds no point.
#include <utility>

#include "QORAutoRoutePreview.h"
#include "QORDialog.h"
#include "QORFrmLayout.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORViewer.h"

// Answers dialog and viewer calls from plain stored data or with fixed empty results. AddEvent
// fills a notification, and SendObject hands out its first event of the asked class with a
// reference added, which the caller must release. The agents count their calls, and a path is
// walked with a cursor that InitToLeafElement sets first. Layout and window lookups give null, and
// the preview wrapper keeps its settings but takes no points.
QORBaseUnknown* QORCommand::SendObject(char const* className, QORNotification* notification) {
  if (className == nullptr || notification == nullptr) return nullptr;
  for (QORBaseUnknown_var const& event : notification->GetEvents()) {
    // Null handles can be added as events and are skipped here. Base classes match too, so a
    // search for "QORBaseUnknown" gives the first event that is not null.
    if (event && event->IsAKindOf(className) == 1) {
      event->AddRef();
      return event.GetPointer();
    }
  }
  return nullptr;
}

void QORNotification::AddEvent(QORBaseUnknown_var const& event) { _events.push_back(event); }
std::vector<QORBaseUnknown_var> const& QORNotification::GetEvents() const noexcept { return _events; }

QORPathElement::QORPathElement(std::vector<QORBaseUnknown_var> elements) : _elements(std::move(elements)) {}
std::vector<QORBaseUnknown_var> const& QORPathElement::GetElements() const noexcept { return _elements; }
void QORPathElement::AddElement(QORBaseUnknown_var const& element) { _elements.push_back(element); }

// An empty path gives -1, so the next NextFatherElement returns null at once. Elements added after
// this call are not visited until it is called again.
void QORPathElement::InitToLeafElement() { _cursor = static_cast<int>(_elements.size()) - 1; }

QORBaseUnknown* QORPathElement::NextFatherElement() {
  // With three elements the cursor goes 2, 1, 0, -1: three calls give an element, leaf first, and
  // the fourth gives null. The cursor then stays at -1, so further calls give null as well.
  if (_cursor < 0 || _cursor >= static_cast<int>(_elements.size())) return nullptr;
  // The index is taken before the cursor steps down. Unlike SendObject this adds no reference: the
  // path keeps the element, and the caller must not release it.
  return _elements[static_cast<std::size_t>(_cursor--)].GetPointer();
}

QORPathElement* QORPathElement::GetSubPath(char const*) { return nullptr; }

QORDialogAgent::QORDialogAgent(QORString const& identifier, char const* text, std::uint64_t behaviour)
    : _identifier(identifier), _text(text), _behaviour(behaviour) {}
QORDialogAgent::~QORDialogAgent() = default;
QORString const& QORDialogAgent::GetIdentifier() const noexcept { return _identifier; }
QORString const& QORDialogAgent::GetText() const noexcept { return _text; }
std::uint64_t QORDialogAgent::GetBehaviour() const noexcept { return _behaviour; }
// The counter's address serves as the result: never null, different for each live agent and the
// same on each call, so a caller can tell that a derived agent passed on the base's result.
void* QORDialogAgent::GetDecodeResult() noexcept { return &_decodeCount; }
long QORDialogAgent::GetDecodeCount() const noexcept { return _decodeCount; }

// Looks at neither argument, so null is accepted for both.
void* QORDialogAgent::DecodeNotification(QORCommand*, QORNotification*) {
  ++_decodeCount;
  return GetDecodeResult();
}

QORPathElementAgent::QORPathElementAgent(QORString const& identifier, char const* text, std::uint64_t behaviour)
    : QORDialogAgent(identifier, text, behaviour) {}
QORPathElementAgent::~QORPathElementAgent() = default;
void QORPathElementAgent::SetAcceptPaths(bool accept) noexcept { _acceptPaths = accept; }
long QORPathElementAgent::GetPrecheckCount() const noexcept { return _precheckCount; }
long QORPathElementAgent::GetCheckCount() const noexcept { return _checkCount; }

// Counts refused paths too. A null path gives null whether or not paths are accepted, so the
// result alone does not tell a refusal.
QORPathElement* QORPathElementAgent::PrecheckPath(QORPathElement* path) {
  ++_precheckCount;
  return _acceptPaths ? path : nullptr;
}

QORPathElement* QORPathElementAgent::CheckPath(QORPathElement* path, int) {
  ++_checkCount;
  return _acceptPaths ? path : nullptr;
}

HRESULT QORAutoRoutePreview::UpdatePreview(QORBaseUnknown_var const&, float, float, unsigned, QORBaseUnknown_var const&,
                                           float, float, unsigned) {
  return E_FAIL;
}

QORViewer* QORFrmWindow::GetViewer() const { return nullptr; }
QORFrmLayout* QORFrmLayout::GetCurrentLayout() { return nullptr; }
QORFrmWindow* QORFrmLayout::GetCurrentWindow() const { return nullptr; }

void QORViewer::GetGraphicSize(float* width, float* height) const {
  // Either output may be null when the caller wants only the other. Both sizes are zero, so a
  // caller must not divide by them unchecked.
  if (width != nullptr) *width = 0.0f;
  if (height != nullptr) *height = 0.0f;
}
float QORViewer::GetMMInSupportUnit() const { return 1.0f; }
QORSupport const& QORViewer::GetSupport() const {
  // Static, so that the returned reference outlives the call; all viewers share this one object.
  static QORSupport const support;
  return support;
}

// Writes neither output point, so they keep what the caller put in them.
void QORViewObject::PointerToModel(float, float, QORMathPointf&, QORMathPointf&, float, float, float, float) const {}

QORPolylinePreviewWrapper::QORPolylinePreviewWrapper(QORBaseUnknown* owner, int type) : _owner(owner), _type(type) {}
QORPolylinePreviewWrapper::~QORPolylinePreviewWrapper() = default;

// The four operators hand over to the base's forms with the same arguments, so that a block is
// allocated and freed by a matching pair.
void* QORPolylinePreviewWrapper::operator new(std::size_t size) { return QORBaseUnknown::operator new(size); }
void* QORPolylinePreviewWrapper::operator new(std::size_t size, std::nothrow_t const&) noexcept {
  return QORBaseUnknown::operator new(size, std::nothrow);
}
void QORPolylinePreviewWrapper::operator delete(void* block) noexcept { QORBaseUnknown::operator delete(block); }
void QORPolylinePreviewWrapper::operator delete(void* block, std::nothrow_t const&) noexcept {
  QORBaseUnknown::operator delete(block, std::nothrow);
}

int QORPolylinePreviewWrapper::MyType() const noexcept { return _type; }
void QORPolylinePreviewWrapper::SetVisibility(int visible) noexcept { _visible = visible; }
int QORPolylinePreviewWrapper::GetVisibility() const noexcept { return _visible; }
void QORPolylinePreviewWrapper::SetStraightRouteMode(unsigned char straight) noexcept { _straight = straight; }
unsigned char QORPolylinePreviewWrapper::GetStraightRouteMode() const noexcept { return _straight; }
int QORPolylinePreviewWrapper::GetNumberOfPoints() const noexcept { return 0; }
void QORPolylinePreviewWrapper::SetStartObject(QORBaseUnknown_var object) { _start = std::move(object); }
void QORPolylinePreviewWrapper::SetEndObject(QORBaseUnknown_var object) { _end = std::move(object); }
QORBaseUnknown_var const& QORPolylinePreviewWrapper::GetStartObject() const noexcept { return _start; }
QORBaseUnknown_var const& QORPolylinePreviewWrapper::GetEndObject() const noexcept { return _end; }
QORBaseUnknown* QORPolylinePreviewWrapper::GetOwner() const noexcept { return _owner; }

// Fails for each index and leaves both outputs unwritten, in step with GetNumberOfPoints, which
// stays 0 even after AddPoint.
HRESULT QORPolylinePreviewWrapper::GetPoint(int, QORMathPoint2D&, int&) const noexcept { return E_FAIL; }
void QORPolylinePreviewWrapper::AddPoint(QORMathPoint2D const&, int) {}
int QORPolylinePreviewWrapper::ModifyPoint(int, QORMathPoint2D const&, int) noexcept { return -1; }
int QORPolylinePreviewWrapper::ModifyLastPoint(QORMathPoint2D const&, int) noexcept { return -1; }
// Appends nothing and does not clear the list: one that came in with one point goes out with that
// point.
void QORPolylinePreviewWrapper::GetPointsForOrthoMode(QORListValQORMathPoint2D&) const {}
