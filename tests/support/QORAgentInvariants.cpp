#include "QORAgentInvariants.h"

#include <cstring>
#include <exception>
#include <sstream>

#include "LinkEndDirection.h"
#include "QORDialog.h"
#include "QORHostError.h"
#include "QORListVal.h"
#include "QORMetaClass.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentProbe.h"

namespace {

// Bit for bit: a field that must not change keeps its exact value, NaN and
// the sign of zero included.
bool Same(double a, double b) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::memcpy(&x, &a, sizeof a);
  std::memcpy(&y, &b, sizeof b);
  return x == y;
}

bool Same(float a, float b) {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::memcpy(&x, &a, sizeof a);
  std::memcpy(&y, &b, sizeof b);
  return x == y;
}

bool Same(QORMathPoint2D const& a, QORMathPoint2D const& b) {
  return Same(a.GetX(), b.GetX()) && Same(a.GetY(), b.GetY());
}

enum Field : unsigned {
  kCurrentPoint = 1u << 0,
  kOriginPoint = 1u << 1,
  kRubberBandEnd = 1u << 2,
  kOriginObject = 1u << 3,
  kTargetObject = 1u << 4,
  kRepresentedRoute = 1u << 5,
  kOriginSide = 1u << 6,
  kTargetSide = 1u << 7,
  kPreview = 1u << 8,
  kViewMode = 1u << 9,
  kAngledMode = 1u << 10,
  kRouteAngle = 1u << 11,
  kStraightMode = 1u << 12,
  kSegmentMarks = 1u << 13,
  kOriginSet = 1u << 14,
  kHorizontalSnap = 1u << 15,
  kSnappingMode = 1u << 16,
  kSnapTolerances = 1u << 17,
};

constexpr unsigned kRoutingOptions =
    kAngledMode | kRouteAngle | kStraightMode | kHorizontalSnap | kSnappingMode | kSnapTolerances;
constexpr unsigned kOrigin = kViewMode | kOriginPoint | kOriginObject | kOriginSide | kOriginSet | kSegmentMarks;

// The fields each operation may write.
unsigned MayChange(QORAgentOperation operation) {
  switch (operation) {
    case QORAgentOperation::DecodeNotification:
      return kCurrentPoint | kRubberBandEnd | kTargetObject | kOriginSide | kTargetSide | kRoutingOptions |
             kSegmentMarks;
    case QORAgentOperation::PrecheckPath: return kTargetObject;
    case QORAgentOperation::SetOriginAtPoint:
    case QORAgentOperation::SetOriginOnPath: return kOrigin;
    case QORAgentOperation::SetStraightRouteMode: return kRoutingOptions;
    case QORAgentOperation::ResetAgent: return kPreview;
    case QORAgentOperation::UpdateRepresentedRoute: return kRepresentedRoute;
    case QORAgentOperation::CheckPath:
    case QORAgentOperation::GetLastPointOfRubberBand:
    case QORAgentOperation::ModifyLastPointOfRubberBand:
    case QORAgentOperation::GetPointsForOrthoMode:
    case QORAgentOperation::ClassIdentity: return 0;
  }
  return 0;
}

struct FieldRule {
  unsigned field;
  char const* name;
  bool (*same)(QORAgentSnapshot const&, QORAgentSnapshot const&);
};

#define QOR_FIELD(bit, name, expression)                                                       \
  FieldRule {                                                                                  \
    bit, name, [](QORAgentSnapshot const& a, QORAgentSnapshot const& b) { return expression; } \
  }

FieldRule const kFields[] = {
    QOR_FIELD(kCurrentPoint, "_CurrentPoint", Same(a.currentPoint, b.currentPoint)),
    QOR_FIELD(kOriginPoint, "_OriginPoint", Same(a.originPoint, b.originPoint)),
    QOR_FIELD(kRubberBandEnd, "_RubberBandEnd", Same(a.rubberBandEnd, b.rubberBandEnd)),
    QOR_FIELD(kOriginObject, "_OriginObject", a.originObject == b.originObject),
    QOR_FIELD(kTargetObject, "_TargetObject", a.targetObject == b.targetObject),
    QOR_FIELD(kRepresentedRoute, "_RepresentedRoute", a.representedRoute == b.representedRoute),
    QOR_FIELD(kOriginSide, "_OriginSide", a.originSide == b.originSide),
    QOR_FIELD(kTargetSide, "_TargetSide", a.targetSide == b.targetSide),
    QOR_FIELD(kPreview, "_Preview", a.preview == b.preview),
    QOR_FIELD(kViewMode, "_ViewMode", a.viewMode == b.viewMode),
    QOR_FIELD(kAngledMode, "_AngledMode", a.angledMode == b.angledMode),
    QOR_FIELD(kRouteAngle, "_RouteAngle", a.routeAngle == b.routeAngle),
    QOR_FIELD(kStraightMode, "_StraightMode", a.straightMode == b.straightMode),
    QOR_FIELD(kSegmentMarks, "the segment marks",
              a.originOnHorizontalSegment == b.originOnHorizontalSegment &&
                  a.originOnVerticalSegment == b.originOnVerticalSegment),
    QOR_FIELD(kOriginSet, "_OriginSet", a.originSet == b.originSet),
    QOR_FIELD(kHorizontalSnap, "_HorizontalSnap", a.horizontalSnap == b.horizontalSnap),
    QOR_FIELD(kSnappingMode, "_SnappingMode", a.snappingMode == b.snappingMode),
    QOR_FIELD(kSnapTolerances, "the snap tolerances",
              Same(a.upperSnapTolerance, b.upperSnapTolerance) && Same(a.lowerSnapTolerance, b.lowerSnapTolerance)),
};

#undef QOR_FIELD

// The names of the fields outside `allowed` that differ between a and b.
std::vector<std::string> ChangedFields(QORAgentSnapshot const& a, QORAgentSnapshot const& b, unsigned allowed) {
  std::vector<std::string> changed;
  for (FieldRule const& rule : kFields) {
    if ((allowed & rule.field) == 0 && !rule.same(a, b)) changed.push_back(std::string(rule.name) + " changed");
  }
  return changed;
}

void CheckFlag(char const* name, unsigned char before, unsigned char after, std::vector<std::string>& violations) {
  if (after > 1) violations.push_back(std::string(name) + " holds " + std::to_string(after) + ", not 0 or 1");
  if (before == 1 && after != 1)
    violations.push_back(std::string(name) + " went back from 1 to " + std::to_string(after));
}

void CheckDirections(QORAgentSnapshot const& s, std::vector<std::string>& violations) {
  if (!QORIsDirectionCode(s.originSide)) violations.push_back("_OriginSide is " + std::to_string(s.originSide));
  if (!QORIsDirectionCode(s.targetSide)) violations.push_back("_TargetSide is " + std::to_string(s.targetSide));
  for (std::size_t i = 0; i < s.previewDirections.size(); ++i) {
    if (QORIsDirectionCode(s.previewDirections[i])) continue;
    violations.push_back("preview point " + std::to_string(i + 1) + " has direction " +
                         std::to_string(s.previewDirections[i]));
  }
}

std::string ExceptionText() {
  try {
    throw;
  } catch (QORHostError const& error) {
    return std::string("raised the host's error: ") + error.what();
  } catch (std::exception const& error) {
    return std::string("raised an exception: ") + error.what();
  } catch (...) {
    return "raised an exception of unknown type";
  }
}

}  // namespace

QORAgentSnapshot QORTakeSnapshot(QORRFLPLMLinkAgentObject& agent) {
  QORRFLPLMLinkAgentProbe const in(agent);
  QORAgentSnapshot s;
  s.currentPoint = in.CurrentPoint();
  s.originPoint = in.OriginPoint();
  s.rubberBandEnd = in.RubberBandEnd();
  s.originObject = in.OriginObject().GetPointer();
  s.targetObject = in.TargetObject().GetPointer();
  s.representedRoute = in.RepresentedRoute().GetPointer();
  s.originSide = in.OriginSide();
  s.targetSide = in.TargetSide();
  s.preview = in.Preview();
  s.viewMode = in.ViewMode();
  s.angledMode = in.AngledMode();
  s.routeAngle = in.RouteAngle();
  s.straightMode = in.StraightMode();
  s.viewOffsetX = in.ViewOffsetX();
  s.viewOffsetY = in.ViewOffsetY();
  s.autoRoutePreview = in.AutoRoutePreview();
  s.originOnHorizontalSegment = in.OriginOnHorizontalSegment();
  s.originOnVerticalSegment = in.OriginOnVerticalSegment();
  s.originSet = in.OriginSet();
  s.horizontalSnap = in.HorizontalSnap();
  s.snappingMode = static_cast<int>(in.SnappingMode());
  s.upperSnapTolerance = in.UpperSnapTolerance();
  s.lowerSnapTolerance = in.LowerSnapTolerance();
  if (s.preview != nullptr) {
    s.previewType = s.preview->MyType();
    s.previewStraightMode = s.preview->GetStraightRouteMode();
    for (int i = 1; i <= s.preview->GetNumberOfPoints(); ++i) {
      QORMathPoint2D point;
      int direction = 0;
      static_cast<void>(s.preview->GetPoint(i, point, direction));
      s.previewDirections.push_back(static_cast<std::uint32_t>(direction));
    }
  }
  return s;
}

char const* QORAgentOperationName(QORAgentOperation operation) {
  switch (operation) {
    case QORAgentOperation::DecodeNotification: return "DecodeNotification";
    case QORAgentOperation::PrecheckPath: return "PrecheckPath";
    case QORAgentOperation::CheckPath: return "CheckPath";
    case QORAgentOperation::SetOriginAtPoint: return "SetOrigin(point)";
    case QORAgentOperation::SetOriginOnPath: return "SetOrigin(path)";
    case QORAgentOperation::SetStraightRouteMode: return "SetStraightRouteMode";
    case QORAgentOperation::ResetAgent: return "ResetAgent";
    case QORAgentOperation::UpdateRepresentedRoute: return "UpdateRepresentedRoute";
    case QORAgentOperation::GetLastPointOfRubberBand: return "GetLastPointOfRubberBand";
    case QORAgentOperation::ModifyLastPointOfRubberBand: return "ModifyLastPointOfRubberBand";
    case QORAgentOperation::GetPointsForOrthoMode: return "GetPointsForOrthoMode";
    case QORAgentOperation::ClassIdentity: return "class identity";
  }
  return "?";
}

bool QORIsDirectionCode(std::uint32_t direction) {
  switch (direction) {
    case DirectionFree:
    case DirectionNone:
    case DirectionLeft:
    case DirectionUp:
    case DirectionRight:
    case DirectionDown:
    case DirectionUnresolved: return true;
    default: return false;
  }
}

void QORCheckAgentInvariants(QORAgentOperation operation, QORAgentSnapshot const& construction,
                             QORAgentSnapshot const& before, QORAgentSnapshot const& after,
                             std::vector<std::string>& violations) {
  std::vector<std::string> found = ChangedFields(before, after, MayChange(operation));
  if (operation == QORAgentOperation::DecodeNotification && after.targetObject != nullptr) {
    found.emplace_back("_TargetObject is still set after the notification");
  }
  CheckFlag("_OriginSet", before.originSet, after.originSet, found);
  CheckFlag("_OriginOnHorizontalSegment", before.originOnHorizontalSegment, after.originOnHorizontalSegment, found);
  CheckFlag("_OriginOnVerticalSegment", before.originOnVerticalSegment, after.originOnVerticalSegment, found);
  if (!Same(after.viewOffsetX, construction.viewOffsetX) || !Same(after.viewOffsetY, construction.viewOffsetY)) {
    found.emplace_back("the view offsets changed after construction");
  }
  if (after.autoRoutePreview != construction.autoRoutePreview) {
    found.emplace_back("_AutoRoutePreview changed after construction");
  }
  CheckDirections(after, found);
  if (operation == QORAgentOperation::ResetAgent) {
    if (before.preview == nullptr && after.preview != nullptr) found.emplace_back("a preview appeared from none");
    if (after.preview != nullptr) {
      if (after.previewType != before.previewType) found.emplace_back("the new preview has another type");
      if (!after.previewDirections.empty()) found.emplace_back("the new preview is not empty");
      if (after.previewStraightMode != after.straightMode) {
        found.emplace_back("the new preview's straight-route mode is not _StraightMode");
      }
    }
  }
  for (std::string const& what : found)
    violations.push_back(std::string(QORAgentOperationName(operation)) + ": " + what);
}

void QORCheckConstructedAgent(QORAgentSnapshot const& s, std::vector<std::string>& violations) {
  std::vector<std::string> found;
  QORMathPoint2D const zero(0.0, 0.0);
  if (!Same(s.currentPoint, zero) || !Same(s.originPoint, zero) || !Same(s.rubberBandEnd, zero)) {
    found.emplace_back("a point is not (0, 0)");
  }
  if (s.originObject != nullptr || s.targetObject != nullptr || s.representedRoute != nullptr) {
    found.emplace_back("an object handle is set");
  }
  if (s.originSide != DirectionNone || s.targetSide != DirectionNone) found.emplace_back("a side is not DirectionNone");
  if (s.viewMode != 1) found.emplace_back("_ViewMode is not 1");
  if (s.angledMode != 0 || s.routeAngle != 0 || s.straightMode != 0 || s.horizontalSnap != 0 || s.snappingMode != 0 ||
      !Same(s.upperSnapTolerance, 0.0) || !Same(s.lowerSnapTolerance, 0.0)) {
    found.emplace_back("a routing option is not 0");
  }
  if (s.originOnHorizontalSegment != 0 || s.originOnVerticalSegment != 0 || s.originSet != 0) {
    found.emplace_back("a mark is set");
  }
  if (s.preview != nullptr) {
    if (s.previewType != 1 && s.previewType != 2) found.emplace_back("the preview's type is neither 1 nor 2");
    if (!s.previewDirections.empty()) found.emplace_back("the preview is not empty");
    if (s.previewStraightMode != 0) found.emplace_back("the preview is in straight-route mode");
  }
  for (std::string const& what : found) violations.push_back("construction: " + what);
}

QORCheckedAgent::QORCheckedAgent(std::vector<std::string>& violations)
    : _violations(violations), _command(QORAdopt(new QORCommand)) {
  try {
    _agent = QORAdopt(new QORRFLPLMLinkAgentObject("unused", "LinkAgent", "Link", 0));
  } catch (...) {
    _violations.push_back("construction: " + ExceptionText());
    return;
  }
  _construction = QORTakeSnapshot(*_agent.GetPointer());
  QORCheckConstructedAgent(_construction, _violations);
}

QORCheckedAgent::~QORCheckedAgent() { Destroy(); }

void QORCheckedAgent::Destroy() {
  if (!_agent) return;
  try {
    _agent = nullptr;
  } catch (...) {
    _violations.push_back("destruction: " + ExceptionText());
  }
}

void QORCheckedAgent::Violation(QORAgentOperation operation, std::string const& what) {
  _violations.push_back(std::string(QORAgentOperationName(operation)) + ": " + what);
}

template <class Call>
void QORCheckedAgent::Run(QORAgentOperation operation, Call&& call) {
  QORRFLPLMLinkAgentObject* const agent = _agent.GetPointer();
  if (agent == nullptr) return;
  QORAgentSnapshot const before = QORTakeSnapshot(*agent);
  try {
    call(*agent, before);
  } catch (...) {
    Violation(operation, ExceptionText());
  }
  QORCheckAgentInvariants(operation, _construction, before, QORTakeSnapshot(*agent), _violations);
}

void QORCheckedAgent::DecodeNotification(QORCommand* command, QORNotification* notification) {
  Run(QORAgentOperation::DecodeNotification, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    void* const result = agent.DecodeNotification(command, notification);
    if (result != agent.GetDecodeResult()) {
      Violation(QORAgentOperation::DecodeNotification, "the result is not the base class's");
    }
  });
}

void QORCheckedAgent::PrecheckPath(QORPathElement* path) {
  Run(QORAgentOperation::PrecheckPath, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    QORPathElement* const result = agent.PrecheckPath(path);
    if (result != path && result != nullptr) Violation(QORAgentOperation::PrecheckPath, "returned another path");
  });
}

void QORCheckedAgent::CheckPath(QORPathElement* path, int value) {
  Run(QORAgentOperation::CheckPath, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    QORPathElement* const result = agent.CheckPath(path, value);
    if (result != path && result != nullptr) Violation(QORAgentOperation::CheckPath, "returned another path");
  });
}

void QORCheckedAgent::SetOrigin(float x, float y, unsigned char viewMode, unsigned char firstPoint,
                                QORBaseUnknown_var const& object, unsigned char add) {
  Run(QORAgentOperation::SetOriginAtPoint, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    agent.SetOrigin(x, y, viewMode, firstPoint, object, add);
    QORRFLPLMLinkAgentProbe const in(agent);
    if (in.OriginSet() != 1) Violation(QORAgentOperation::SetOriginAtPoint, "_OriginSet is not 1");
    if (in.ViewMode() != viewMode) Violation(QORAgentOperation::SetOriginAtPoint, "_ViewMode is not the caller's");
  });
}

void QORCheckedAgent::SetOrigin(QORPathElement* path, unsigned char positionFlag, QORMathPoint2D const& position,
                                unsigned char viewMode) {
  Run(QORAgentOperation::SetOriginOnPath, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
    agent.SetOrigin(path, positionFlag, position, viewMode);
    QORAgentSnapshot const after = QORTakeSnapshot(agent);
    if (path == nullptr || before.preview == nullptr) {
      if (!ChangedFields(before, after, 0).empty()) {
        Violation(QORAgentOperation::SetOriginOnPath, "changed the agent without a path or a preview");
      }
    } else if (after.viewMode != viewMode) {
      Violation(QORAgentOperation::SetOriginOnPath, "_ViewMode is not the caller's");
    }
  });
}

void QORCheckedAgent::SetStraightRouteMode(unsigned char straight, unsigned char angled, int angle,
                                           unsigned char heightSnap,
                                           QORRFLPLMLinkAgentObject::LinkAgentSnappingMode mode, double upper,
                                           double lower) {
  Run(QORAgentOperation::SetStraightRouteMode, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    agent.SetStraightRouteMode(straight, angled, angle, heightSnap, mode, upper, lower);
    QORAgentSnapshot const s = QORTakeSnapshot(agent);
    bool const stored = s.straightMode == straight && s.angledMode == angled && s.routeAngle == angle &&
                        s.horizontalSnap == heightSnap && s.snappingMode == static_cast<int>(mode) &&
                        Same(s.upperSnapTolerance, upper) && Same(s.lowerSnapTolerance, lower);
    if (!stored) Violation(QORAgentOperation::SetStraightRouteMode, "a value was not stored as given");
    if (s.preview != nullptr && s.previewStraightMode != straight) {
      Violation(QORAgentOperation::SetStraightRouteMode, "the preview's straight-route mode was not set");
    }
  });
}

void QORCheckedAgent::ResetAgent() {
  Run(QORAgentOperation::ResetAgent, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
    HRESULT const status = agent.ResetAgent();
    bool const lost = before.preview != nullptr && QORRFLPLMLinkAgentProbe(agent).Preview() == nullptr;
    if (status != (lost ? E_OUTOFMEMORY : S_OK)) {
      Violation(QORAgentOperation::ResetAgent, lost ? "lost the preview without E_OUTOFMEMORY" : "did not return S_OK");
    }
  });
}

void QORCheckedAgent::UpdateRepresentedRoute(QORBaseUnknown* route) {
  Run(QORAgentOperation::UpdateRepresentedRoute, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    if (agent.UpdateRepresentedRoute(route) != S_OK) {
      Violation(QORAgentOperation::UpdateRepresentedRoute, "did not return S_OK");
    }
    if (QORRFLPLMLinkAgentProbe(agent).RepresentedRoute().GetPointer() != route) {
      Violation(QORAgentOperation::UpdateRepresentedRoute, "_RepresentedRoute is not the route given");
    }
  });
}

void QORCheckedAgent::GetLastPointOfRubberBand() {
  Run(QORAgentOperation::GetLastPointOfRubberBand,
      [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
        if (!Same(agent.GetLastPointOfRubberBand(), before.rubberBandEnd)) {
          Violation(QORAgentOperation::GetLastPointOfRubberBand, "is not _RubberBandEnd");
        }
      });
}

void QORCheckedAgent::ModifyLastPointOfRubberBand(QORMathPoint2D const& point) {
  Run(QORAgentOperation::ModifyLastPointOfRubberBand,
      [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) { agent.ModifyLastPointOfRubberBand(point); });
}

void QORCheckedAgent::GetPointsForOrthoMode(QORListValQORMathPoint2D& points) {
  Run(QORAgentOperation::GetPointsForOrthoMode, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
    std::vector<QORMathPoint2D> held;
    for (int i = 1; i <= points.Size(); ++i) held.push_back(points[i]);
    agent.GetPointsForOrthoMode(points);
    bool kept = points.Size() >= static_cast<int>(held.size());
    for (std::size_t i = 0; kept && i < held.size(); ++i) kept = Same(points[static_cast<int>(i) + 1], held[i]);
    if (!kept) Violation(QORAgentOperation::GetPointsForOrthoMode, "the caller's points were not kept first");
    if (before.preview == nullptr && points.Size() != static_cast<int>(held.size())) {
      Violation(QORAgentOperation::GetPointsForOrthoMode, "appended points without a preview");
    }
  });
}

void QORCheckedAgent::ClassIdentity() {
  Run(QORAgentOperation::ClassIdentity, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    char const* const name = "QORRFLPLMLinkAgentObject";
    bool const named =
        std::strcmp(agent.IsA(), name) == 0 && std::strcmp(QORRFLPLMLinkAgentObject::ClassName(), name) == 0;
    bool const kind = agent.IsAKindOf(name) == 1 && agent.IsAKindOf("QORPathElementAgent") == 1;
    bool const meta = agent.GetMetaObject() == QORRFLPLMLinkAgentObject::MetaObject() &&
                      QORRFLPLMLinkAgentObject::MetaObject() != nullptr &&
                      QORRFLPLMLinkAgentObject::ClassId() == agent.GetMetaObject()->ClassId();
    if (!named || !kind || !meta || QORRFLPLMLinkAgentObject::CreateItself() != nullptr) {
      Violation(QORAgentOperation::ClassIdentity, "the class identity is not the agent's");
    }
  });
}

void QORCheckedAgent::Move(QORPathElement* path, QORNotification* notification) {
  if (path != nullptr) PrecheckPath(path);
  DecodeNotification(_command.GetPointer(), notification);
}
