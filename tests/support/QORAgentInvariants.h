// The link agent's invariants, checked around every operation: a snapshot of
// the agent's state before and after the call, the fields each operation may
// change, and the rules that hold whatever the host answers (the target lives
// for one notification, the origin and segment marks never go back to 0, the
// view offsets and the auto-routing preview and its window stay as
// construction left them,
// ResetAgent swaps only the preview, every direction is one of the seven
// codes). QORCheckedAgent wraps an agent and applies them to each call,
// together with the promise that no call raises an error but the one the host
// raised through it, after which the agent is as the call found it with no
// object under the pointer; the fault sweep and the API fuzzer drive agents
// through it.
//
// Nothing here depends on GoogleTest: violations are collected as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QORHandle.h"
#include "QORMath.h"
#include "QORRFLPLMLinkAgentObject.h"

class QORAutoRoutePreview;
class QORPolylinePreviewWrapper;

// What a snapshot keeps of a field: its value, or the address of the object
// a handle or pointer names.
template <class T>
struct QORSnapshotValueOf {
  using type = T;
};
template <class T>
struct QORSnapshotValueOf<T*> {
  using type = T const*;
};
template <class T>
struct QORSnapshotValueOf<QORHandle<T>> {
  using type = T const*;
};
template <class T>
using QORSnapshotValue = typename QORSnapshotValueOf<T>::type;

// The agent's fields at one moment, each under the name of its row in
// LinkAgentState.def (CurrentPoint for _CurrentPoint).
struct QORAgentSnapshot {
// A template argument cannot be parenthesised.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define QOR_LINK_AGENT_FIELD(T, name, kind, initial) QORSnapshotValue<T> name{};
#include "LinkAgentState.def"
  // What the preview holds, when there is one.
  int previewType = 0;
  unsigned char previewStraightMode = 0;
  std::vector<std::uint32_t> previewDirections;
};

QORAgentSnapshot QORTakeSnapshot(QORRFLPLMLinkAgentObject& agent);

enum class QORAgentOperation {
  DecodeNotification,
  PrecheckPath,
  CheckPath,
  SetOriginAtPoint,
  SetOriginOnPath,
  SetStraightRouteMode,
  ResetAgent,
  UpdateRepresentedRoute,
  GetLastPointOfRubberBand,
  ModifyLastPointOfRubberBand,
  GetPointsForOrthoMode,
  ClassIdentity,
};

char const* QORAgentOperationName(QORAgentOperation operation);

// True for the seven link-end direction codes.
bool QORIsDirectionCode(std::uint32_t direction);

// Codes beyond the seven that a host hands the agent (a graph node's anchor
// direction may be any value, and the agent passes it on as it is): the
// direction checks accept these too. Empty unless set; the API fuzzer sets it.
void QORAcceptHostDirectionCodes(std::vector<std::uint32_t> codes);

// Appends to `violations` what `operation` broke between `before` and
// `after`; `construction` is the state right after the constructor.
void QORCheckAgentInvariants(QORAgentOperation operation, QORAgentSnapshot const& construction,
                             QORAgentSnapshot const& before, QORAgentSnapshot const& after,
                             std::vector<std::string>& violations);

// The rules that hold for a freshly constructed agent.
void QORCheckConstructedAgent(QORAgentSnapshot const& constructed, std::vector<std::string>& violations);

// A link agent whose every call is checked. Violations go to the vector the
// checker was given; the agent is constructed and destroyed by the checker,
// so that both run under whatever fault the caller has armed.
class QORCheckedAgent {
 public:
  explicit QORCheckedAgent(std::vector<std::string>& violations);
  ~QORCheckedAgent();
  QORCheckedAgent(QORCheckedAgent const&) = delete;
  QORCheckedAgent& operator=(QORCheckedAgent const&) = delete;

  // Null when the constructor raised an error (itself a violation).
  QORRFLPLMLinkAgentObject* Agent() const noexcept { return _agent.GetPointer(); }

  void DecodeNotification(QORCommand* command, QORNotification* notification);
  void PrecheckPath(QORPathElement* path);
  void CheckPath(QORPathElement* path, int value);
  void SetOrigin(float x, float y, unsigned char viewMode, unsigned char firstPoint, QORBaseUnknown_var const& object,
                 unsigned char add);
  void SetOrigin(QORPathElement* path, unsigned char positionFlag, QORMathPoint2D const& position,
                 unsigned char viewMode);
  void SetStraightRouteMode(unsigned char straight, unsigned char angled, int angle, unsigned char heightSnap,
                            QORRFLPLMLinkAgentObject::LinkAgentSnappingMode mode, double upper, double lower);
  void ResetAgent();
  void UpdateRepresentedRoute(QORBaseUnknown* route);
  void GetLastPointOfRubberBand();
  void ModifyLastPointOfRubberBand(QORMathPoint2D const& point);
  // `points` may already hold points; they must stay first.
  void GetPointsForOrthoMode(QORListValQORMathPoint2D& points);
  void ClassIdentity();

  // The path under the pointer, then the notification, as a dialog engine
  // hands them over; a null path skips PrecheckPath.
  void Move(QORPathElement* path, QORNotification* notification);

  // Destroys the agent now (the destructor does it otherwise).
  void Destroy();

 private:
  template <class Call>
  void Run(QORAgentOperation operation, Call&& call);
  void Violation(QORAgentOperation operation, std::string const& what);

  std::vector<std::string>& _violations;
  QORHandle<QORRFLPLMLinkAgentObject> _agent;
  QORAgentSnapshot _construction;
  QORHandle<QORCommand> _command;
};
