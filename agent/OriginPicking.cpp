// Origin picking: the object under the pointer (PrecheckPath) and the link's
// origin (SetOrigin, point and path forms). Relies on the host's picked paths,
// handler selections, FL typing and view services, and the preview.
#include "CaptureRecords.h"
#include "HostCalls.h"
#include "HostErrorUndo.h"
#include "QORIFLTypeExpositionInstance.h"
#include "QORIFLTypeInstance.h"
#include "QORIRFLPLMGphHandlerSelection.h"
#include "QORImmRFLPNavigatorTypingServices.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseViewServices.h"
#include "QORRFLPLMLinkAgentObject.h"

namespace {

using capture_records::Operation;
using capture_records::OperationRecord;
using host_calls::In;
using host_calls::None;
using host_calls::Out;

template <bool kObserved>
QORBaseUnknown_var OccurrenceOf(QORPathElement* path) {
  return QOR_HOST_CALL(GiveOccurenceFromPLMObject, In(path), None(),
                       QORRFLPLMBaseViewServices::GiveOccurenceFromPLMObject(path));
}

// The occurrence `path` designates. With the FLITF mode on, a path that ends
// on an FL type instance runs through the type shown inside its instance:
// the occurrence is then the one of the path cut at the type exposition.
// The element of `path` at its cursor; the cursor moves towards the root.
template <bool kObserved>
QORBaseUnknown* NextFather(QORPathElement& path) {
  return QOR_HOST_CALL(NextFatherElement, In(&path), None(), path.NextFatherElement());
}

template <bool kObserved>
void InitToLeaf(QORPathElement& path) {
  QOR_HOST_CALL(InitToLeafElement, In(&path), None(), path.InitToLeafElement());
}

template <bool kObserved>
QORBaseUnknown_var OccurrenceOfPath(QORPathElement& path) {
  InitToLeaf<kObserved>(path);
  QORBaseUnknown_var const leaf = NextFather<kObserved>(path);
  QORIFLTypeInstance_var const typeInstance = host_calls::Query<QORIFLTypeInstance, kObserved>(leaf);
  if (!typeInstance || QOR_HOST_CALL(IsFLITFModeActivated, None(), None(),
                                     QORImmRFLPNavigatorTypingServices::IsFLITFModeActivated()) == 0) {
    return OccurrenceOf<kObserved>(&path);
  }
  char const* const exposition = host_calls::ClassName<QORIFLTypeExpositionInstance, kObserved>();
  QORHandle<QORPathElement> const exposed =
      QORAdopt(QOR_HOST_CALL(GetSubPath, In(&path, exposition), None(), path.GetSubPath(exposition)));
  return OccurrenceOf<kObserved>(exposed.GetPointer());
}

// Puts the origin into a preview that already exists. A first-point call
// moves the origin of the rubber band in place; any other call fixes the
// current last point at the origin and, when asked, appends a new moving end.
void PlaceOrigin(QORPolylinePreviewWrapper& preview, QORMathPoint2D const& origin, std::uint32_t& originSide,
                 unsigned char firstPoint, unsigned char add) {
  int const count = host_calls::NumberOfPoints<kObserved>(preview);
  if (firstPoint != 0 && count > 0) {
    host_calls::ModifyPoint<kObserved>(preview, 1, origin, static_cast<int>(originSide));
    return;
  }
  if (originSide == DirectionUnresolved || originSide == DirectionNone) originSide = DirectionDown;
  if (count > 1) {
    host_calls::ModifyLastPoint<kObserved>(preview, origin, DirectionFree);
  } else if (count == 1) {
    host_calls::ModifyLastPoint<kObserved>(preview, origin, static_cast<int>(originSide));
  }
  if (add == 1) host_calls::AddPoint<kObserved>(preview, origin, static_cast<int>(originSide));
}

}  // namespace

// Flattened, as DecodeNotification is: it runs before every pointer event.
[[gnu::flatten]] QORPathElement* QORRFLPLMLinkAgentObject::PrecheckPath(QORPathElement* path) {
  // A watched pick goes its own way, as a watched event does.
  if (__builtin_expect(capture_records::Watched(_Capture, _DecisionSink), 0)) return WatchedPrecheckPath(path);
  return PickPath<false>(path);
}

// Never inlined, not even into the flattened PrecheckPath.
[[gnu::noinline, gnu::cold]] QORPathElement* QORRFLPLMLinkAgentObject::WatchedPrecheckPath(QORPathElement* path) {
  OperationRecord record(_Capture, this, Operation::PrecheckPath, path);
  QORPathElement* const picked = PickPath<true>(path);
  record.Result(picked);
  return picked;
}

template <bool kObserved>
QORPathElement* QORRFLPLMLinkAgentObject::PickPath(QORPathElement* path) {
  // Forgotten first: when the host raises its error before this path's
  // object is known, the earlier one must not stand for it.
  _TargetObject = nullptr;
  QORPathElement* const picked = QOR_HOST_CALL(PrecheckPath, In(path), None(), QORPathElementAgent::PrecheckPath(path));
  if (picked == nullptr) return nullptr;
  InitToLeaf<kObserved>(*picked);
  // A handler under the pointer stands for the object it designates, even
  // when it designates none: the occurrence rule is not tried then.
  if (QORBaseUnknown_var const leaf = NextFather<kObserved>(*picked)) {
    QORIRFLPLMGphHandlerSelection* raw = nullptr;
    HRESULT const found =
        QOR_HOST_CALL(QueryInterface, In(leaf, QORIRFLPLMGphHandlerSelection::InterfaceName()), Out(raw), [&] {
          void* out = nullptr;
          HRESULT const answered = leaf->QueryInterface(IID_QORIRFLPLMGphHandlerSelection, &out);
          raw = static_cast<QORIRFLPLMGphHandlerSelection*>(out);
          return answered;
        }());
    if (QORSucceeded(found) && raw != nullptr) {
      auto const selection = QORAdopt(raw);
      QORBaseUnknown* object = nullptr;
      HRESULT const status =
          QOR_HOST_CALL(GetSelectedObject, In(selection), Out(object), selection->GetSelectedObject(&object));
      QORBaseUnknown_var const selected = QORAdopt(object);
      if (QORSucceeded(status)) _TargetObject = selected;
      return picked;
    }
  }
  _TargetObject = OccurrenceOfPath<kObserved>(*picked);
  return picked;
}

QORPathElement* QORRFLPLMLinkAgentObject::CheckPath(QORPathElement* path, int value) {
  OperationRecord record(_Capture, this, Operation::CheckPath, path, value);
  QORPathElement* const checked =
      QOR_HOST_CALL(CheckPath, In(path, value), None(), QORPathElementAgent::CheckPath(path, value));
  record.Result(checked);
  return checked;
}

void QORRFLPLMLinkAgentObject::SetOrigin(float x, float y, unsigned char viewMode, unsigned char firstPoint,
                                         QORBaseUnknown_var object, unsigned char add) {
  OperationRecord const record(_Capture, this, Operation::SetOriginAtPoint, x, y, viewMode, firstPoint, object, add);
  OriginUndo undo(*this);
  _ViewMode = viewMode;
  _OriginPoint = QORMathPoint2D(static_cast<double>(x), static_cast<double>(y));
  if (_Preview != nullptr) {
    if (object) {
      _OriginObject = object;
      host_calls::SetStartObject<kObserved>(*_Preview, _OriginObject);
      float ax = 0.0f;
      float ay = 0.0f;
      // status not looked at: a failed resolution leaves (0, 0) and
      // DirectionUnresolved, which the origin then takes.
      static_cast<void>(GetCoordinates(_OriginObject, 0, _OriginPoint, ax, ay, _OriginSide));
      _OriginPoint = QORMathPoint2D(static_cast<double>(ax), static_cast<double>(ay));
    }
    PlaceOrigin(*_Preview, _OriginPoint, _OriginSide, firstPoint, add);
  }
  _OriginSet = 1;
  undo.Finished();
}

void QORRFLPLMLinkAgentObject::SetOrigin(QORPathElement* path, unsigned char positionFlag,
                                         QORMathPoint2D const& position, unsigned char viewMode) {
  OperationRecord const record(_Capture, this, Operation::SetOriginOnPath, path, positionFlag, position, viewMode);
  if (path == nullptr || _Preview == nullptr) return;
  OriginUndo undo(*this);
  _ViewMode = viewMode;
  _OriginObject = OccurrenceOfPath<kObserved>(*path);
  float ax = 0.0f;
  float ay = 0.0f;
  HRESULT const resolved = GetCoordinates(_OriginObject, positionFlag, position, ax, ay, _OriginSide);
  if (QORFailed(resolved)) {
    // A failed resolution is an answer, not an error: what it changed stays.
    undo.Finished();
    return;
  }
  if (_OriginObject) host_calls::SetStartObject<kObserved>(*_Preview, _OriginObject);
  if (positionFlag != 0 && _ViewMode == 1) {
    // An anchor chosen by the position lies in the occurrence's reference
    // frame; the rubber band lives in global coordinates, on the grid.
    host_calls::ReferenceToGlobalOnGrid<kObserved>(_OriginObject, ax, ay);
  }
  // A null object: the anchor is resolved already and _OriginObject stays the occurrence.
  SetOrigin(ax, ay, _ViewMode, 0, QORBaseUnknown_var(), 1);
  undo.Finished();
}
