// The host calls the agent makes from more than one of its files, each
// written once, with what it does when the host writes nothing. Internal to
// the agent: no part of the library's interface.
//
// A host status (a [[nodiscard]] HRESULT or code) the agent does not act on
// is discarded with static_cast<void> under a comment "status not looked
// at: ..." saying what tells instead; a result that is no such status (the
// preview's ModifyPoint) is simply not used.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "CaptureRecords.h"
#include "LinkEndDirection.h"
#include "QORFrmLayout.h"
#include "QORHandle.h"
#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORMath.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMVisuTools.h"
#include "QORSchematic2DGraphTools.h"

namespace host_calls {

// Every host call goes through QOR_HOST_CALL, which records it when a
// capture records the running operation (CaptureRecords.h). The helpers
// take kObserved from their caller: a caller's own parameter of that name,
// or the constant that tests.
using capture_records::In;
using capture_records::None;
using capture_records::Out;

// Limits of the grid snap's limits form wide enough never to bite.
constexpr float kNoLimitLow = -100000.0f;
constexpr float kNoLimitHigh = 100000.0f;

// `object` as the host class T, as dynamic_cast<T const*> would give it,
// found first by the object's own class: the class the host made is the one
// asked for in every read of an event, and then the object's address is
// the whole object's. The runtime's walk of the class graph (which compares
// class names across libraries, and takes most of an event's reading) runs
// only for another class, a subclass of T or none.
template <class T>
T const* HostObjectAs(QORBaseUnknown const* object) {
  static_assert(std::is_polymorphic_v<T> && !std::is_const_v<T>, "a host class");
  if (object == nullptr) return nullptr;
  if (&typeid(*object) == &typeid(T)) return static_cast<T const*>(dynamic_cast<void const*>(object));
  return dynamic_cast<T const*>(object);
}

// The agent keeps coordinates as floats between host calls.
inline float Narrow(double value) { return static_cast<float>(value); }

// The host's snap-to-grid setting; 0 when it cannot be read.
template <bool kObserved>
inline unsigned char SnapGridSetting() {
  unsigned char snap = 0;
  // status not looked at: the setting stays 0 when nothing is written.
  static_cast<void>(QOR_HOST_CALL(GetSnapGrid, None(), Out(snap), QORRFLPLMBaseSettingsReader::GetSnapGrid(snap)));
  return snap;
}

// Snaps (x, y) to the grid in place, as the snapping setting says, with no
// limit that could move it.
template <bool kObserved>
inline void SnapToGridWithoutLimits(float& x, float& y) {
  // status not looked at: the position is written in place either way.
  static_cast<void>(QOR_HOST_CALL(GetPositionSnapToGridLimits,
                                  In(x, y, kNoLimitLow, kNoLimitHigh, kNoLimitLow, kNoLimitHigh, 0), Out(x, y),
                                  QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, kNoLimitLow, kNoLimitHigh,
                                                                                 kNoLimitLow, kNoLimitHigh, 0)));
}

// A point of the active view snapped to the grid whatever the snapping
// setting (the forced form, no grid lines asked for).
template <bool kObserved>
inline QORMathPoint2D ForcedViewSnap(QORMathPoint2D const& point) {
  float x = 0.0f;
  float y = 0.0f;
  // status not looked at: x and y hold the position to use.
  float const px = Narrow(point.GetX());
  float const py = Narrow(point.GetY());
  static_cast<void>(QOR_HOST_CALL(
      GetPositionSnapToGridPointers, In(px, py, 1), Out(x, y),
      QORRFLPLMBaseUIServices::GetPositionSnapToGrid(px, py, x, y, 1, nullptr, nullptr, nullptr, nullptr)));
  return QORMathPoint2D(static_cast<double>(x), static_cast<double>(y));
}

// The current editor window, borrowed from the current layout; null without
// a layout or a window.
template <bool kObserved>
inline QORFrmWindow* CurrentWindow() {
  QORFrmLayout* layout = QOR_HOST_CALL(GetCurrentLayout, None(), None(), QORFrmLayout::GetCurrentLayout());
  if (layout == nullptr) return nullptr;
  return QOR_HOST_CALL(GetCurrentWindow, In(layout), None(), layout->GetCurrentWindow());
}

// The view position into (x, y); what they held when the host writes nothing.
template <bool kObserved>
inline void ReadViewPosition(float& x, float& y) {
  // status not looked at: x and y keep their values when nothing is written.
  static_cast<void>(QOR_HOST_CALL(GetViewPosition, In(QORBaseUnknown_var()), Out(x, y),
                                  QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), x, y)));
}

// The diagram port behind a schematic port; null when the host gives none.
template <bool kObserved>
inline QORIDifPort_var DifPortOf(QORISch2DPort_var const& port) {
  QORIDifPort* raw = nullptr;
  // status not looked at: the pointer tells.
  static_cast<void>(QOR_HOST_CALL(GetDifPort, In(port), Out(raw), port->GetDifPort(&raw)));
  return QORAdopt(raw);
}

// The diagram route behind a schematic route into `difRoute` (null when the
// host gives none), and the host's status, for a caller that must tell a
// failure from an answer without a route.
template <bool kObserved>
[[nodiscard]] inline HRESULT GetDifRoute(QORISch2DRoute_var const& route, QORIDifRoute_var& difRoute) {
  QORIDifRoute* raw = nullptr;
  HRESULT const status = QOR_HOST_CALL(GetDifRoute, In(route), Out(raw), route->GetDifRoute(&raw));
  difRoute = QORAdopt(raw);
  return status;
}

// An anchor computed in `object`'s reference frame, brought to global
// coordinates and onto the grid.
template <bool kObserved>
inline void ReferenceToGlobalOnGrid(QORBaseUnknown_var const& object, float& x, float& y) {
  QORMathPoint global(0.0, 0.0, 0.0);
  // status not looked at: the point tells, and stays (0, 0) without a conversion.
  QORMathPoint2D const reference(static_cast<double>(x), static_cast<double>(y));
  static_cast<void>(QOR_HOST_CALL(ConvertPointReferenceToGlobal, In(object, reference), Out(global),
                                  QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(object, reference, global)));
  x = Narrow(global.GetX());
  y = Narrow(global.GetY());
  SnapToGridWithoutLimits<kObserved>(x, y);
}

// Active sheet to active view, in place.
template <bool kObserved>
inline void ToView(QORMathPoint2D& point) {
  // status not looked at: the point goes on as the conversion left it.
  static_cast<void>(QOR_HOST_CALL(ConvertCoordinatesFromActiveSheetToActiveView, In(point), Out(point),
                                  QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(&point)));
}

// Active view to active sheet, in place.
template <bool kObserved>
inline void ToSheet(QORMathPoint2D& point) {
  // status not looked at: the point goes on as the conversion left it.
  static_cast<void>(QOR_HOST_CALL(ConvertCoordinatesFromActiveViewToActiveSheet, In(point), Out(point),
                                  QORSchematic2DGraphTools::ConvertCoordinatesFromActiveViewToActiveSheet(&point)));
}

// The host's minimized state of `object`: 1 minimized, 0 not; another
// value when the host cannot tell.
template <bool kObserved>
inline int MinimizeStatus(QORBaseUnknown_var const& object) {
  return QOR_HOST_CALL(GetMinimizeStatus, In(object), None(), QORRFLPLMVisuTools::GetMinimizeStatus(object));
}

// The interface T of `object`, asked for as a handle built from it asks
// (QORHandle's QueryInterface by T's id): null when the object is null, does
// not offer T or the host fails the call. The agent builds every handle of
// another interface through this, so that the question is recorded as the
// host call it is.
template <class T, bool kObserved, class U>
[[gnu::always_inline]] inline QORHandle<T> Query(U* object) {
  static_assert(!std::is_convertible_v<U*, T*>, "a handle of a base asks nothing: hold the object as it is");
  if (object == nullptr) return QORHandle<T>();
  QORBaseUnknown* const base = object;
  T* raw = nullptr;
  HRESULT const status = QOR_HOST_CALL(QueryInterface, In(base, T::InterfaceName()), Out(raw), [&] {
    void* out = nullptr;
    HRESULT const answered = base->QueryInterface(T::InterfaceId(), &out);
    raw = static_cast<T*>(out);
    return answered;
  }());
  if (QORSucceeded(status) && raw != nullptr) return QORAdopt(raw);
  return QORHandle<T>();
}
template <class T, bool kObserved, class U>
[[gnu::always_inline]] inline QORHandle<T> Query(QORHandle<U> const& handle) {
  return Query<T, kObserved>(handle.GetPointer());
}

// The host's name of class C (its static ClassName); the record names the
// class asked about.
template <class C, bool kObserved>
inline char const* ClassName() {
  return QOR_HOST_CALL(ClassName, In(C::InterfaceName()), None(), C::ClassName());
}

// 1 when `object` is of class `className` or derives from it.
template <bool kObserved>
inline int IsAKindOf(QORBaseUnknown const& object, char const* className) {
  return QOR_HOST_CALL(IsAKindOf, In(&object, className), None(), object.IsAKindOf(className));
}

// The preview's number of points.
template <bool kObserved>
inline int NumberOfPoints(QORPolylinePreviewWrapper const& preview) {
  return QOR_HOST_CALL(GetNumberOfPoints, In(&preview), None(), preview.GetNumberOfPoints());
}

// The preview's straight-route mode.
template <bool kObserved>
inline unsigned char StraightRouteMode(QORPolylinePreviewWrapper const& preview) {
  return QOR_HOST_CALL(GetStraightRouteMode, In(&preview), None(), preview.GetStraightRouteMode());
}

// Sets the preview's straight-route mode.
template <bool kObserved>
inline void SetStraightRouteMode(QORPolylinePreviewWrapper& preview, unsigned char straight) {
  QOR_HOST_CALL(SetStraightRouteMode, In(&preview, straight), None(), preview.SetStraightRouteMode(straight));
}

// Appends `point`, with `direction`, to the preview.
template <bool kObserved>
inline void AddPoint(QORPolylinePreviewWrapper& preview, QORMathPoint2D const& point, int direction) {
  QOR_HOST_CALL(AddPoint, In(&preview, point, direction), None(), preview.AddPoint(point, direction));
}

// Shows or hides the preview.
template <bool kObserved>
inline void SetVisibility(QORPolylinePreviewWrapper& preview, int visible) {
  QOR_HOST_CALL(SetVisibility, In(&preview, visible), None(), preview.SetVisibility(visible));
}

// The preview's start object, borrowed from it.
template <bool kObserved>
inline QORBaseUnknown_var const& StartObject(QORPolylinePreviewWrapper const& preview) {
  return QOR_HOST_CALL(GetStartObject, In(&preview), None(), preview.GetStartObject());
}

// Gives the preview its start object.
template <bool kObserved>
inline void SetStartObject(QORPolylinePreviewWrapper& preview, QORBaseUnknown_var const& object) {
  QOR_HOST_CALL(SetStartObject, In(&preview, object), None(), preview.SetStartObject(object));
}

// The preview's point at `position` moved to `point`, leaving with
// `direction`. The preview's answer is not used: the points tell.
template <bool kObserved>
inline void ModifyPoint(QORPolylinePreviewWrapper& preview, int position, QORMathPoint2D const& point, int direction) {
  QOR_HOST_CALL(ModifyPoint, In(&preview, position, point, direction), None(),
                preview.ModifyPoint(position, point, direction));
}

// The preview's last point moved to `point`, entering with `direction`.
template <bool kObserved>
inline void ModifyLastPoint(QORPolylinePreviewWrapper& preview, QORMathPoint2D const& point, int direction) {
  QOR_HOST_CALL(ModifyLastPoint, In(&preview, point, direction), None(), preview.ModifyLastPoint(point, direction));
}

// The preview's point at `position` and its direction, and the preview's status.
template <bool kObserved>
[[nodiscard]] inline HRESULT GetPreviewPoint(QORPolylinePreviewWrapper const& preview, int position,
                                             QORMathPoint2D& point, int& direction) {
  return QOR_HOST_CALL(GetPoint, In(&preview, position), Out(point, direction),
                       preview.GetPoint(position, point, direction));
}

// The origin's direction when the origin lies on an axis segment of a route:
// across the segment, towards the side of the anchor (x, y). Below or left
// of the origin leaves down or left; level with it (or a coordinate that is
// not a number) leaves up or right. False when the origin lies on neither
// kind of segment.
inline bool OriginSideAcrossSegment(unsigned char onHorizontalSegment, unsigned char onVerticalSegment,
                                    QORMathPoint2D const& origin, float x, float y, std::uint32_t& originSide) {
  if (onHorizontalSegment == 1) {
    originSide = origin.GetY() > static_cast<double>(y) ? DirectionDown : DirectionUp;
    return true;
  }
  if (onVerticalSegment == 1) {
    originSide = origin.GetX() > static_cast<double>(x) ? DirectionLeft : DirectionRight;
    return true;
  }
  return false;
}

}  // namespace host_calls
