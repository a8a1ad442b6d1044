// The link agent as an object: construction and destruction, its class
// identity, the routing options and the rubber-band accessors. Relies on the
// host's frame (the current window), its settings and view position, the
// FL editor window's auto-routing preview and the preview polyline.
#include "QORRFLPLMLinkAgentObject.h"

#include <exception>
#include <new>
#include <type_traits>

#include "CaptureRecords.h"
#include "HostCalls.h"
#include "QORAutoRoutePreview.h"
#include "QOREditorWindows.h"
#include "QORFrmLayout.h"
#include "QORLinkAgentCapture.h"
#include "QORMetaClass.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORRFLPLMBaseUIServices.h"

QORMetaClass* QORRFLPLMLinkAgentObject::meta_object = nullptr;

namespace {

constexpr int kSchematicPreview = 2;
constexpr int kDiagramPreview = 1;

using capture_records::Operation;
using capture_records::OperationRecord;
using host_calls::CurrentWindow;
using host_calls::In;
using host_calls::None;
using host_calls::Out;

// Null when the host refuses the allocation.
QORPolylinePreviewWrapper* NewPreview(QORBaseUnknown* owner, int type) {
  return QOR_HOST_CALL(PreviewNew, In(type), None(), new (std::nothrow) QORPolylinePreviewWrapper(owner, type));
}

// Hides the preview and gives up the agent's reference on it.
void DiscardPreview(QORPolylinePreviewWrapper*& preview) noexcept {
  host_calls::SetVisibility<kObserved>(*preview, 0);
  preview->Release();
  preview = nullptr;
}

// A constructor that the host's error leaves runs no destructor: the preview
// it made goes with it unless construction finishes.
class PreviewUntilConstructed {
 public:
  explicit PreviewUntilConstructed(QORPolylinePreviewWrapper*& preview) noexcept : _preview(preview) {}
  PreviewUntilConstructed(PreviewUntilConstructed const&) = delete;
  PreviewUntilConstructed& operator=(PreviewUntilConstructed const&) = delete;
  ~PreviewUntilConstructed() {
    if (!_constructed && _preview != nullptr) DiscardPreview(_preview);
  }
  void Constructed() noexcept { _constructed = true; }

 private:
  QORPolylinePreviewWrapper*& _preview;
  bool _constructed = false;
};

// A constructor that the host's error leaves runs no destructor: the capture
// it was attached to lets go of it here.
class CaptureUntilConstructed {
 public:
  CaptureUntilConstructed(QORRFLPLMLinkAgentObject& agent, QORLinkAgentCapture* const& capture) noexcept
      : _agent(agent), _capture(capture) {}
  CaptureUntilConstructed(CaptureUntilConstructed const&) = delete;
  CaptureUntilConstructed& operator=(CaptureUntilConstructed const&) = delete;
  ~CaptureUntilConstructed() {
    if (std::uncaught_exceptions() > _uncaught && _capture != nullptr) _capture->Detach(_agent);
  }

 private:
  QORRFLPLMLinkAgentObject& _agent;
  QORLinkAgentCapture* const& _capture;
  int const _uncaught = std::uncaught_exceptions();
};

}  // namespace

// Every field starts at its row's initial value; a row whose type is not the
// field's does not compile, nor one out of the header's order: the
// initializers then stand out of the fields' order, an error here whatever
// the build's warning flags.
#pragma GCC diagnostic error "-Wreorder"
QORRFLPLMLinkAgentObject::QORRFLPLMLinkAgentObject(QORString const& unused, QORString const& identifier,
                                                   char const* text, std::uint64_t behaviour)
    : QORPathElementAgent(identifier, text, behaviour)
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) , _##name(initial)
#include "LinkAgentState.def"
{
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) \
  static_assert(std::is_same_v<decltype(_##name), type>, "_" #name ": the header and LinkAgentState.def differ");
#include "LinkAgentState.def"

  PreviewUntilConstructed preview(_Preview);
  if (QORLinkAgentCapture* capture = capture_records::CaptureForNewAgents(); capture != nullptr) capture->Attach(*this);
  CaptureUntilConstructed const attached(*this, _Capture);
  // Every argument, the unused one too: a replay constructs the same agent.
  // The behaviour bits in two halves, which a number holds exactly.
  OperationRecord const record(_Capture, this, Operation::Construct, unused, identifier, text,
                               static_cast<std::uint32_t>(behaviour >> 32U), static_cast<std::uint32_t>(behaviour));
  QORFrmWindow* window = CurrentWindow<kObserved>();
  if (window != nullptr && host_calls::IsAKindOf<kObserved>(*window, QORSchematic2DWindowClassName) == 1) {
    _Preview = NewPreview(this, kSchematicPreview);
  }
  if (_Preview == nullptr) _Preview = NewPreview(this, kDiagramPreview);

  // The offsets stay 0 when the host writes nothing.
  host_calls::ReadViewPosition<kObserved>(_ViewOffsetX, _ViewOffsetY);

  unsigned char autoRoute = 0;
  HRESULT const autoRouteRead = QOR_HOST_CALL(UseAutoRoutingForNewConnection, None(), Out(autoRoute),
                                              QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(autoRoute));
  if (QORSucceeded(autoRouteRead) && autoRoute == 1) {
    if (QORIFLEditorWindow_var const editor =
            host_calls::Query<QORIFLEditorWindow, kObserved>(CurrentWindow<kObserved>());
        editor) {
      // status not looked at: the slot tells whether a preview was given.
      static_cast<void>(QOR_HOST_CALL(RegisterAutoRoutingPreview, In(editor, 1), Out(_AutoRoutePreview),
                                      editor->RegisterAutoRoutingPreview(&_AutoRoutePreview, 1)));
      // The registration is this window's, whichever window is current when
      // the agent goes: it is undone here, and the reference keeps the
      // window alive until then.
      if (_AutoRoutePreview != nullptr) _AutoRouteWindow = editor;
    }
  }
  preview.Constructed();
}

QORRFLPLMLinkAgentObject::~QORRFLPLMLinkAgentObject() {
  ReleaseHostObjects();
  // After the destruction's record: the capture keeps it.
  if (_Capture != nullptr) _Capture->Detach(*this);
}

void QORRFLPLMLinkAgentObject::ReleaseHostObjects() {
  OperationRecord const record(_Capture, this, Operation::Destroy);
  if (_Preview != nullptr) DiscardPreview(_Preview);
  if (_AutoRoutePreview != nullptr && _AutoRouteWindow) {
    // status not looked at: the window owns its preview either way. The
    // unregistration never raises, so nothing leaves this destructor.
    static_cast<void>(QOR_HOST_CALL(UnregisterAutoRoutingPreview, In(_AutoRouteWindow), None(),
                                    _AutoRouteWindow->UnregisterAutoRoutingPreview()));
  }
  _AutoRoutePreview = nullptr;
  _AutoRouteWindow = nullptr;
  _RepresentedRoute = nullptr;
  _TargetObject = nullptr;
  _OriginObject = nullptr;
}

QORMetaClass* QORRFLPLMLinkAgentObject::MetaObject() {
  // Filled on first use, on the host's user-interface thread only.
  if (meta_object == nullptr) {
    meta_object = fct_RetrieveMetaObject("QORRFLPLMLinkAgentObject", 1, QORPathElementAgent::MetaObject(), "QORNull",
                                         "Tolvarin", sizeof(QORRFLPLMLinkAgentObject));
  }
  return meta_object;
}

QORGuid const& QORRFLPLMLinkAgentObject::ClassId() { return MetaObject()->ClassId(); }
char const* QORRFLPLMLinkAgentObject::ClassName() { return MetaObject()->ClassName(); }
QORMetaClass* QORRFLPLMLinkAgentObject::GetMetaObject() const { return MetaObject(); }
char const* QORRFLPLMLinkAgentObject::IsA() const { return MetaObject()->ClassName(); }

int QORRFLPLMLinkAgentObject::IsAKindOf(char const* className) const { return MetaObject()->IsAKindOf(className); }

QORBaseUnknown* QORRFLPLMLinkAgentObject::CreateItself() { return nullptr; }

void QORRFLPLMLinkAgentObject::SetStraightRouteMode(unsigned char straight, unsigned char angled, int angle,
                                                    unsigned char heightSnap, LinkAgentSnappingMode snappingMode,
                                                    double upperTolerance, double lowerTolerance) {
  OperationRecord const record(_Capture, this, Operation::SetStraightRouteMode, straight, angled, angle, heightSnap,
                               snappingMode, upperTolerance, lowerTolerance);
  if (_Preview != nullptr) host_calls::SetStraightRouteMode<kObserved>(*_Preview, straight);
  _HorizontalSnap = heightSnap;
  _AngledMode = angled;
  _RouteAngle = angle;
  _SnappingMode = snappingMode;
  _UpperSnapTolerance = upperTolerance;
  _LowerSnapTolerance = lowerTolerance;
  _StraightMode = straight;
}

HRESULT QORRFLPLMLinkAgentObject::ResetAgent() {
  OperationRecord record(_Capture, this, Operation::ResetAgent);
  HRESULT const status = RenewPreview();
  record.Result(status);
  return status;
}

HRESULT QORRFLPLMLinkAgentObject::RenewPreview() {
  if (_Preview == nullptr) return S_OK;
  host_calls::SetVisibility<kObserved>(*_Preview, 0);
  int const type = QOR_HOST_CALL(MyType, In(_Preview), None(), _Preview->MyType());
  _Preview->Release();
  _Preview = NewPreview(this, type);
  // The old preview is gone: without a new one the rubber band is lost for
  // good, which the caller must hear of.
  if (_Preview == nullptr) return E_OUTOFMEMORY;
  host_calls::SetStraightRouteMode<kObserved>(*_Preview, _StraightMode);
  return S_OK;
}

HRESULT QORRFLPLMLinkAgentObject::UpdateRepresentedRoute(QORBaseUnknown* route) {
  OperationRecord const record(_Capture, this, Operation::UpdateRepresentedRoute, route);
  _RepresentedRoute = route;
  return S_OK;
}

QORMathPoint2D QORRFLPLMLinkAgentObject::GetLastPointOfRubberBand() {
  OperationRecord record(_Capture, this, Operation::GetLastPointOfRubberBand);
  record.Result(_RubberBandEnd);
  return _RubberBandEnd;
}

void QORRFLPLMLinkAgentObject::ModifyLastPointOfRubberBand(QORMathPoint2D const& point) {
  OperationRecord const record(_Capture, this, Operation::ModifyLastPointOfRubberBand, point);
  if (_Preview == nullptr) return;
  int const direction = static_cast<int>(_TargetSide);
  QOR_HOST_CALL(ModifyLastPoint, In(_Preview, point, direction), None(), _Preview->ModifyLastPoint(point, direction));
}

void QORRFLPLMLinkAgentObject::GetPointsForOrthoMode(QORListValQORMathPoint2D& points) {
  OperationRecord record(_Capture, this, Operation::GetPointsForOrthoMode, points);
  AppendPointsForOrthoMode(points);
  record.Result(points);
}

void QORRFLPLMLinkAgentObject::AppendPointsForOrthoMode(QORListValQORMathPoint2D& points) {
  if (_Preview == nullptr) return;
  QORListValQORMathPoint2D orthoPoints;
  QOR_HOST_CALL(GetPointsForOrthoMode, In(_Preview), Out(orthoPoints), _Preview->GetPointsForOrthoMode(orthoPoints));
  // Converted in place and appended once all are: a conversion through which
  // the host raises its error leaves the caller's list as it was.
  for (int i = 1; i <= orthoPoints.Size(); ++i) host_calls::ToView<kObserved>(orthoPoints[i]);
  for (int i = 1; i <= orthoPoints.Size(); ++i) points.Append(orthoPoints[i]);
}
