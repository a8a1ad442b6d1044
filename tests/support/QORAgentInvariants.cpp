/*
 * Runs calls on a link agent between two snapshots of its state and writes down, as text, each
 * rule a call broke. QORCheckedAgent creates the agent, checks its fresh state and keeps that
 * snapshot; its methods then go through Run, which takes a snapshot, makes the call, sorts out
 * what was thrown and compares the state afterwards. The rules sit in MayChange, which says what
 * an operation may write, and in QORCheckAgentInvariants. Enumerators, sets, comparison and
 * snapshot are all generated from LinkAgentState.def, so they agree on the fields. Violations are
 * appended to the caller's vector, which must outlive the checked agent because destruction may
 * add to it.
 */
#include "QORAgentInvariants.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <sstream>
#include <utility>

#include "LinkEndDirection.h"
#include "QORDialog.h"
#include "QORHostError.h"
#include "QORListVal.h"
#include "QORMetaClass.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimScenes.h"

namespace {

// Bit for bit: a field that must not change keeps its exact value, NaN and
// the sign of zero included.
bool Same(double a, double b) {
  // memcpy is the defined way to read the bits of a double. With == an unchanged NaN would be
  // reported as changed, and a 0.0 that became -0.0 would go unnoticed.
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

// Needed as an overload of its own so that points too are compared by the bits of their
// coordinates.
bool Same(QORMathPoint2D const& a, QORMathPoint2D const& b) {
  return Same(a.GetX(), b.GetX()) && Same(a.GetY(), b.GetY());
}

// Takes the remaining field types, such as integers, enumerations and object pointers. For double,
// float and points the plain overloads above win over the template, so those never reach this ==.
template <class T>
bool Same(T const& a, T const& b) {
  return a == b;
}

// The fields of the agent's state, in the order of their rows.
enum FieldIndex : unsigned {
// Each inclusion of the table expands the macro once per row. The macro is defined again further
// down with other bodies and no #undef here, so the table itself has to undefine it at its end and
// must not carry an include guard.
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) name##Index,
#include "LinkAgentState.def"
  FieldCount
};

// A set of fields, as many as the table has.
class FieldSet {
 public:
  constexpr FieldSet() = default;
  // The field's index picks the word and the bit: index 37 is bit 5 of word 1, since 37 / 32 is 1
  // and 37 % 32 is 5.
  static constexpr FieldSet Of(FieldIndex field) {
    FieldSet set;
    set._words[field / 32] = std::uint32_t{1} << (field % 32);
    return set;
  }
  // Builds a new set and is constexpr, so the groups below are put together at compile time.
  constexpr FieldSet operator|(FieldSet other) const {
    FieldSet set;
    for (std::size_t i = 0; i < kWords; ++i) set._words[i] = _words[i] | other._words[i];
    return set;
  }
  constexpr bool Has(FieldIndex field) const { return ((_words[field / 32] >> (field % 32)) & 1u) != 0; }

 private:
  // Rounds up to whole words: 32 fields need (32 + 31) / 32 = 1 word, 33 need 2. The set grows
  // with the table without a change here.
  static constexpr std::size_t kWords = (FieldCount + 31) / 32;
  std::uint32_t _words[kWords] = {};
};

// Gives one single-field set per row, named after the field with a k in front, such as kPreview. A
// field removed from the table but still used in a group below fails to compile.
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) constexpr FieldSet k##name = FieldSet::Of(name##Index);
#include "LinkAgentState.def"

constexpr FieldSet kNothing;
constexpr FieldSet kSegmentMarks = kOriginOnHorizontalSegment | kOriginOnVerticalSegment;
constexpr FieldSet kSnapTolerances = kUpperSnapTolerance | kLowerSnapTolerance;
// The fields SetStraightRouteMode stores its seven arguments in.
constexpr FieldSet kRoutingOptions =
    kAngledMode | kRouteAngle | kStraightMode | kHorizontalSnap | kSnappingMode | kSnapTolerances;
constexpr FieldSet kOrigin = kViewMode | kOriginPoint | kOriginObject | kOriginSide | kOriginSet | kSegmentMarks;
// Checked against construction instead: nothing may change them afterwards.
constexpr FieldSet kFixedAtConstruction = kViewOffsetX | kViewOffsetY | kAutoRoutePreview | kAutoRouteWindow;

// The fields each operation may write.
FieldSet MayChange(QORAgentOperation operation) {
  // A new operation needs a case here. Without one it falls to the return at the end, the
  // strictest answer, and every field it writes is reported.
  switch (operation) {
    // The origin's point, object and view mode and _OriginSet are not in this set: a pointer event
    // may settle the origin's side and segment marks but must not move the origin.
    case QORAgentOperation::DecodeNotification:
      return kCurrentPoint | kRubberBandEnd | kTargetObject | kOriginSide | kTargetSide | kRoutingOptions |
             kSegmentMarks;
    case QORAgentOperation::PrecheckPath: return kTargetObject;
    case QORAgentOperation::SetOriginAtPoint:
    case QORAgentOperation::SetOriginOnPath: return kOrigin;
    case QORAgentOperation::SetStraightRouteMode: return kRoutingOptions;
    case QORAgentOperation::ResetAgent: return kPreview;
    case QORAgentOperation::UpdateRepresentedRoute: return kRepresentedRoute;
    // These operations must leave all the agent's fields as they were. That includes
    // ModifyLastPointOfRubberBand: despite its name, _RubberBandEnd has to keep its value through
    // the call.
    case QORAgentOperation::CheckPath:
    case QORAgentOperation::GetLastPointOfRubberBand:
    case QORAgentOperation::ModifyLastPointOfRubberBand:
    case QORAgentOperation::GetPointsForOrthoMode:
    case QORAgentOperation::ClassIdentity: return kNothing;
  }
  return kNothing;
}

// The names of the fields outside `allowed` that differ between a and b.
std::vector<std::string> ChangedFields(QORAgentSnapshot const& a, QORAgentSnapshot const& b, FieldSet allowed) {
  std::vector<std::string> changed;
// One comparison per row of the table. The text is made from the field's name, so a change of the
// preview reads "_Preview changed".
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) \
  if (!allowed.Has(name##Index) && !Same(a.name, b.name)) changed.emplace_back("_" #name " changed");
#include "LinkAgentState.def"
  return changed;
}

// The marks work as latches: 0 may become 1, but 1 must stay 1. Going from 1 to 0 gives one
// violation; going from 1 to 2 gives two, since 2 is also no valid flag.
void CheckFlag(char const* name, unsigned char before, unsigned char after, std::vector<std::string>& violations) {
  if (after > 1) violations.push_back(std::string(name) + " holds " + std::to_string(after) + ", not 0 or 1");
  if (before == 1 && after != 1)
    violations.push_back(std::string(name) + " went back from 1 to " + std::to_string(after));
}

// One list for the whole process, held in a function so that it exists on first use.
// QORAcceptHostDirectionCodes fills it and MayHold reads it.
std::vector<std::uint32_t>& HostDirectionCodes() {
  static std::vector<std::uint32_t> codes;
  return codes;
}

// A direction is accepted if it is one of the agent's own codes or one the test has declared as
// coming from the host. The second list is empty until it is set.
bool MayHold(std::uint32_t direction) {
  std::vector<std::uint32_t> const& host = HostDirectionCodes();
  return QORIsDirectionCode(direction) || std::find(host.begin(), host.end(), direction) != host.end();
}

void CheckDirections(QORAgentSnapshot const& s, std::vector<std::string>& violations) {
  if (!MayHold(s.OriginSide)) violations.push_back("_OriginSide is " + std::to_string(s.OriginSide));
  if (!MayHold(s.TargetSide)) violations.push_back("_TargetSide is " + std::to_string(s.TargetSide));
  // Positions in the message count from 1, as the preview's own do: element 0 is reported as point
  // 1.
  for (std::size_t i = 0; i < s.previewDirections.size(); ++i) {
    if (MayHold(s.previewDirections[i])) continue;
    violations.push_back("preview point " + std::to_string(i + 1) + " has direction " +
                         std::to_string(s.previewDirections[i]));
  }
}

template <class T>
T const& SnapshotValue(T const& value) {
  return value;
}
// Chosen over the general template for handles, as the more specialised one. The snapshot gets the
// object's address without taking a reference, so looking at the agent does not change how long
// its objects live. Addresses in an older snapshot are for comparing, not for following.
template <class T>
T const* SnapshotValue(QORHandle<T> const& handle) {
  return handle.GetPointer();
}

// The host's error as the simulated host raises it when a test or the
// fuzzer arms a raise; any other error out of the library is its own fault.
bool RaisedByTheHost() {
  // The bare throw raises the current exception again, so this may only be called inside a catch
  // handler; elsewhere it ends the program.
  try {
    throw;
  } catch (QORHostError const& error) {
    // rfind with position 0 only looks at the start, which makes this a prefix test. A host error
    // with any other message, such as one for a null handle, is not taken for an armed raise.
    return std::string(error.what()).rfind("host error raised by ", 0) == 0;
  } catch (...) {
    return false;
  }
}

// What an operation through which the host raised its error must leave: the
// agent as the operation found it, but for the object under the pointer,
// which a pointer event forgets; the preview with its points and in the
// agent's straight-route mode (its first point's direction aside, which only
// the next event settles).
void CheckAfterRaise(QORAgentOperation operation, QORAgentSnapshot const& before, QORAgentSnapshot const& after,
                     std::vector<std::string>& found) {
  bool const pointerEvent =
      operation == QORAgentOperation::DecodeNotification || operation == QORAgentOperation::PrecheckPath;
  // Much stricter than MayChange: an operation that was broken off must not have left part of its
  // work behind, even in fields it may normally write.
  std::vector<std::string> changed = ChangedFields(before, after, pointerEvent ? kTargetObject : kNothing);
  found.insert(found.end(), changed.begin(), changed.end());
  if (pointerEvent && after.TargetObject != nullptr) found.emplace_back("_TargetObject is still set");
  if (after.Preview == nullptr) return;
  // The sizes are compared first because the std::equal below is given no end for its second
  // range. It skips the first point: with three points, the second and third are compared. An
  // empty list starts at offset 0, as stepping past its end would be undefined.
  if (after.previewDirections.size() != before.previewDirections.size()) {
    found.emplace_back("the preview's points changed in number");
  } else if (!std::equal(after.previewDirections.begin() + (after.previewDirections.empty() ? 0 : 1),
                         after.previewDirections.end(),
                         before.previewDirections.begin() + (before.previewDirections.empty() ? 0 : 1))) {
    found.emplace_back("the preview's directions changed");
  }
  if (after.previewStraightMode != after.StraightMode) {
    found.emplace_back("the preview's straight-route mode is not _StraightMode");
  }
}

// Like RaisedByTheHost, only valid inside a catch handler. QORHostError is caught before
// std::exception, its base, or its own wording would never be used.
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
  QORRFLPLMLinkAgentProbe const probe(agent);
  QORAgentSnapshot s;
// Copies each row of the table from the probe, so a field added there is captured without a change
// here.
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) s.name = SnapshotValue(probe.name());
#include "LinkAgentState.def"
  // The preview's own state is read only if there is one. In a snapshot without a preview the list
  // of directions stays empty.
  if (s.Preview != nullptr) {
    QORSimFaults::Unarmed const looking;  // the checker's reads are not the library's calls
    s.previewType = s.Preview->MyType();
    s.previewStraightMode = s.Preview->GetStraightRouteMode();
    // The preview's points are numbered from 1. The status of GetPoint is ignored and direction
    // starts at 0 for each point, so a read that leaves its output alone is recorded as 0, not as
    // the previous point's direction.
    for (int i = 1; i <= s.Preview->GetNumberOfPoints(); ++i) {
      QORMathPoint2D point;
      int direction = 0;
      static_cast<void>(s.Preview->GetPoint(i, point, direction));
      s.previewDirections.push_back(static_cast<std::uint32_t>(direction));
    }
  }
  return s;
}

// The names go in front of each violation. The two SetOrigin overloads have operations of their
// own, so a report tells which one was called.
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

// Replaces the whole list instead of adding to it, and holds for all agents checked afterwards; an
// empty vector brings back the agent's own codes alone.
void QORAcceptHostDirectionCodes(std::vector<std::uint32_t> codes) { HostDirectionCodes() = std::move(codes); }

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
  // The fields fixed at construction are left out of this comparison, because they are compared
  // further down with the construction snapshot. That way a change is reported after each later
  // operation too, not just after the one that made it.
  std::vector<std::string> found = ChangedFields(before, after, MayChange(operation) | kFixedAtConstruction);
  // MayChange lets a notification write _TargetObject, but only to forget it: the object under the
  // pointer counts for one event and must not reach the next.
  if (operation == QORAgentOperation::DecodeNotification && after.TargetObject != nullptr) {
    found.emplace_back("_TargetObject is still set after the notification");
  }
  CheckFlag("_OriginSet", before.OriginSet, after.OriginSet, found);
  CheckFlag("_OriginOnHorizontalSegment", before.OriginOnHorizontalSegment, after.OriginOnHorizontalSegment, found);
  CheckFlag("_OriginOnVerticalSegment", before.OriginOnVerticalSegment, after.OriginOnVerticalSegment, found);
  if (!Same(after.ViewOffsetX, construction.ViewOffsetX) || !Same(after.ViewOffsetY, construction.ViewOffsetY)) {
    found.emplace_back("the view offsets changed after construction");
  }
  if (after.AutoRoutePreview != construction.AutoRoutePreview) {
    found.emplace_back("_AutoRoutePreview changed after construction");
  }
  if (after.AutoRouteWindow != construction.AutoRouteWindow) {
    found.emplace_back("_AutoRouteWindow changed after construction");
  }
  // Only the state after the call is looked at, so a bad direction is reported again for as long
  // as it stays.
  CheckDirections(after, found);
  // Whatever preview stands after ResetAgent is held to the old one's type, no points and the
  // agent's straight-route mode. A preview that vanished is not reported here;
  // QORCheckedAgent::ResetAgent judges that together with the status.
  if (operation == QORAgentOperation::ResetAgent) {
    if (before.Preview == nullptr && after.Preview != nullptr) found.emplace_back("a preview appeared from none");
    if (after.Preview != nullptr) {
      if (after.previewType != before.previewType) found.emplace_back("the new preview has another type");
      if (!after.previewDirections.empty()) found.emplace_back("the new preview is not empty");
      if (after.previewStraightMode != after.StraightMode) {
        found.emplace_back("the new preview's straight-route mode is not _StraightMode");
      }
    }
  }
  for (std::string const& what : found)
    violations.push_back(std::string(QORAgentOperationName(operation)) + ": " + what);
}

// Sets out the state a new agent must have, one message per group of fields. A missing preview is
// accepted, since the host may fail to give one; one that exists must be empty and not in
// straight-route mode.
void QORCheckConstructedAgent(QORAgentSnapshot const& s, std::vector<std::string>& violations) {
  std::vector<std::string> found;
  QORMathPoint2D const zero(0.0, 0.0);
  if (!Same(s.CurrentPoint, zero) || !Same(s.OriginPoint, zero) || !Same(s.RubberBandEnd, zero)) {
    found.emplace_back("a point is not (0, 0)");
  }
  if (s.OriginObject != nullptr || s.TargetObject != nullptr || s.RepresentedRoute != nullptr) {
    found.emplace_back("an object handle is set");
  }
  if (s.OriginSide != DirectionNone || s.TargetSide != DirectionNone) found.emplace_back("a side is not DirectionNone");
  if (s.ViewMode != 1) found.emplace_back("_ViewMode is not 1");
  // SnapByAngle is the snapping mode a new agent starts with, so it is tested along with the
  // zeros. The tolerances are compared by bits, so -0.0 would be reported.
  if (s.AngledMode != 0 || s.RouteAngle != 0 || s.StraightMode != 0 || s.HorizontalSnap != 0 ||
      s.SnappingMode != QORRFLPLMLinkAgentObject::SnapByAngle || !Same(s.UpperSnapTolerance, 0.0) ||
      !Same(s.LowerSnapTolerance, 0.0)) {
    found.emplace_back("a routing option is not 0");
  }
  if (s.OriginOnHorizontalSegment != 0 || s.OriginOnVerticalSegment != 0 || s.OriginSet != 0) {
    found.emplace_back("a mark is set");
  }
  if (s.Preview != nullptr) {
    if (s.previewType != 1 && s.previewType != 2) found.emplace_back("the preview's type is neither 1 nor 2");
    if (!s.previewDirections.empty()) found.emplace_back("the preview is not empty");
    if (s.previewStraightMode != 0) found.emplace_back("the preview is in straight-route mode");
  }
  for (std::string const& what : found) violations.push_back("construction: " + what);
}

QORCheckedAgent::QORCheckedAgent(std::vector<std::string>& violations)
    : _violations(violations), _command(QORMake<QORCommand>()) {
  // If construction throws, _agent stays null. Run and Destroy then return at once, so a test can
  // go on with its calls without asking whether there is an agent.
  try {
    _agent = QORMake<QORRFLPLMLinkAgentObject>("unused", "LinkAgent", "Link", 0u);
  } catch (...) {
    // A raised error leaves no agent; whether it left anything else alive
    // the live-object count tells.
    if (!RaisedByTheHost()) _violations.push_back("construction: " + ExceptionText());
    return;
  }
  // Kept for the agent's whole life as the reference for the view offsets and the auto-route
  // fields.
  _construction = QORTakeSnapshot(*_agent.GetPointer());
  QORCheckConstructedAgent(_construction, _violations);
}

QORCheckedAgent::~QORCheckedAgent() { Destroy(); }

// Can be called early to check destruction at a chosen moment; the destructor then finds no agent
// and does nothing.
void QORCheckedAgent::Destroy() {
  if (!_agent) return;
  try {
    // Drops the handle's reference, which destroys the agent if nobody else holds one. The catch
    // is needed because this also runs from the destructor, where an escaping exception would end
    // the program. Here even an error the host raised counts as a violation.
    _agent = nullptr;
  } catch (...) {
    _violations.push_back("destruction: " + ExceptionText());
  }
}

void QORCheckedAgent::Violation(QORAgentOperation operation, std::string const& what) {
  _violations.push_back(std::string(QORAgentOperationName(operation)) + ": " + what);
}

// The frame around each operation. The call gets the agent and the state before it, and makes the
// checks that belong to that operation alone. If the agent throws, the rest of the call is
// skipped, so those checks see only results that were really returned.
template <class Call>
void QORCheckedAgent::Run(QORAgentOperation operation, Call&& call) {
  QORRFLPLMLinkAgentObject* const agent = _agent.GetPointer();
  if (agent == nullptr) return;
  QORAgentSnapshot const before = QORTakeSnapshot(*agent);
  try {
    call(*agent, before);
  } catch (...) {
    // An error the host was armed to raise is allowed to come through, but the agent must then be
    // as CheckAfterRaise demands. Anything else thrown is a violation in itself.
    if (!RaisedByTheHost()) {
      Violation(operation, ExceptionText());
    } else {
      std::vector<std::string> found;
      CheckAfterRaise(operation, before, QORTakeSnapshot(*agent), found);
      for (std::string const& what : found) Violation(operation, "after the host's error: " + what);
    }
  }
  QORCheckAgentInvariants(operation, _construction, before, QORTakeSnapshot(*agent), _violations);
}

void QORCheckedAgent::DecodeNotification(QORCommand* command, QORNotification* notification) {
  Run(QORAgentOperation::DecodeNotification, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    void* const result = agent.DecodeNotification(command, notification);
    // The agent has to hand on what its base class answered, whatever it did with the event
    // itself.
    if (result != agent.GetDecodeResult()) {
      Violation(QORAgentOperation::DecodeNotification, "the result is not the base class's");
    }
  });
}

void QORCheckedAgent::PrecheckPath(QORPathElement* path) {
  Run(QORAgentOperation::PrecheckPath, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) {
    QORPathElement* const result = agent.PrecheckPath(path);
    // The agent may refuse the path by returning null but may not put another in its place. For a
    // null path only null is accepted.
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
    // Asked of the probe after the call, because MayChange only permits these fields to change and
    // does not say which value they must get.
    if (in.OriginSet() != 1) Violation(QORAgentOperation::SetOriginAtPoint, "_OriginSet is not 1");
    if (in.ViewMode() != viewMode) Violation(QORAgentOperation::SetOriginAtPoint, "_ViewMode is not the caller's");
  });
}

void QORCheckedAgent::SetOrigin(QORPathElement* path, unsigned char positionFlag, QORMathPoint2D const& position,
                                unsigned char viewMode) {
  Run(QORAgentOperation::SetOriginOnPath, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
    agent.SetOrigin(path, positionFlag, position, viewMode);
    QORAgentSnapshot const after = QORTakeSnapshot(agent);
    // Without a path or a preview the call must do nothing. MayChange would let the origin's
    // fields through, so they are compared here again, with only the fields fixed at construction
    // left out.
    if (path == nullptr || before.Preview == nullptr) {
      if (!ChangedFields(before, after, kFixedAtConstruction).empty()) {
        Violation(QORAgentOperation::SetOriginOnPath, "changed the agent without a path or a preview");
      }
    } else if (after.ViewMode != viewMode) {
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
    // Values must be stored exactly as given, without clamping or correction. The tolerances are
    // compared by bits, so even a NaN passes if it was kept.
    bool const stored = s.StraightMode == straight && s.AngledMode == angled && s.RouteAngle == angle &&
                        s.HorizontalSnap == heightSnap && s.SnappingMode == mode && Same(s.UpperSnapTolerance, upper) &&
                        Same(s.LowerSnapTolerance, lower);
    if (!stored) Violation(QORAgentOperation::SetStraightRouteMode, "a value was not stored as given");
    // The preview holds a copy of the mode, which has to follow the agent's at once and not wait
    // for the next event.
    if (s.Preview != nullptr && s.previewStraightMode != straight) {
      Violation(QORAgentOperation::SetStraightRouteMode, "the preview's straight-route mode was not set");
    }
  });
}

void QORCheckedAgent::ResetAgent() {
  Run(QORAgentOperation::ResetAgent, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
    HRESULT const status = agent.ResetAgent();
    // Only a preview that was there and is gone counts as lost, and the status must then be
    // E_OUTOFMEMORY. An agent that had no preview to begin with must answer S_OK.
    bool const lost = before.Preview != nullptr && QORRFLPLMLinkAgentProbe(agent).Preview() == nullptr;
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
    // The address must be the one given, and a null route must clear the field.
    if (QORRFLPLMLinkAgentProbe(agent).RepresentedRoute().GetPointer() != route) {
      Violation(QORAgentOperation::UpdateRepresentedRoute, "_RepresentedRoute is not the route given");
    }
  });
}

void QORCheckedAgent::GetLastPointOfRubberBand() {
  Run(QORAgentOperation::GetLastPointOfRubberBand,
      [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
        // Compared with the snapshot from before the call, bit for bit, so a getter that altered
        // the value on its way out is caught.
        if (!Same(agent.GetLastPointOfRubberBand(), before.RubberBandEnd)) {
          Violation(QORAgentOperation::GetLastPointOfRubberBand, "is not _RubberBandEnd");
        }
      });
}

void QORCheckedAgent::ModifyLastPointOfRubberBand(QORMathPoint2D const& point) {
  // There is no result to look at. What is checked is that the agent's fields stay as they were,
  // as MayChange demands.
  Run(QORAgentOperation::ModifyLastPointOfRubberBand,
      [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const&) { agent.ModifyLastPointOfRubberBand(point); });
}

void QORCheckedAgent::GetPointsForOrthoMode(QORListValQORMathPoint2D& points) {
  Run(QORAgentOperation::GetPointsForOrthoMode, [&](QORRFLPLMLinkAgentObject& agent, QORAgentSnapshot const& before) {
    std::vector<QORMathPoint2D> held;
    // Copied before the call, since the agent appends to this same list. The list counts from 1,
    // the vector from 0.
    for (int i = 1; i <= points.Size(); ++i) held.push_back(points[i]);
    agent.GetPointsForOrthoMode(points);
    // The list may grow but not shrink. With 2 points held and 5 afterwards, positions 1 and 2
    // must be unchanged and the other 3 are the agent's. Once kept is false the loop stops, so it
    // never asks for a position beyond a list that became shorter.
    bool kept = points.Size() >= static_cast<int>(held.size());
    for (std::size_t i = 0; kept && i < held.size(); ++i) kept = Same(points[static_cast<int>(i) + 1], held[i]);
    if (!kept) Violation(QORAgentOperation::GetPointsForOrthoMode, "the caller's points were not kept first");
    if (before.Preview == nullptr && points.Size() != static_cast<int>(held.size())) {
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
    // Comparing addresses is enough, because a class name has one meta-class in the process.
    bool const meta = agent.GetMetaObject() == QORRFLPLMLinkAgentObject::MetaObject() &&
                      QORRFLPLMLinkAgentObject::MetaObject() != nullptr &&
                      QORRFLPLMLinkAgentObject::ClassId() == agent.GetMetaObject()->ClassId();
    // CreateItself has to return null: the agent cannot be made through its class identity, only
    // by its constructor.
    if (!named || !kind || !meta || QORRFLPLMLinkAgentObject::CreateItself() != nullptr) {
      Violation(QORAgentOperation::ClassIdentity, "the class identity is not the agent's");
    }
  });
}

// One movement of the pointer in the order the agent needs: PrecheckPath notes what lies under the
// pointer, then DecodeNotification uses and forgets it. A null path means free space, and the
// first step is left out. The command is the one made with this object, so it is never null here.
void QORCheckedAgent::Move(QORPathElement* path, QORNotification* notification) {
  if (path != nullptr) PrecheckPath(path);
  DecodeNotification(_command.GetPointer(), notification);
}
