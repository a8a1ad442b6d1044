// A replay scenario as the parser hands it to the player: the host state, the
// scene and the script of steps. Every object reference has been checked
// against the scene, every number against its field's range, and the script
// against the agent's lifetime, so the player never meets a bad value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "QORStatus.h"

namespace replay {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// --- host ---------------------------------------------------------------

enum class WindowKind { None, Schematic, FLEditor, Other };

struct ViewerDesc {
  float width = 800.0f;
  float height = 600.0f;
  float mmInSupportUnit = 1.0f;
  float supportScale = 1.0f;
};

struct ViewObjectDesc {
  double centreX = 0.0;
  double centreY = 0.0;
  double zoom = 1.0;
};

struct WindowDesc {
  WindowKind kind = WindowKind::None;
  std::optional<ViewerDesc> viewer = ViewerDesc{};
  std::optional<ViewObjectDesc> viewObject = ViewObjectDesc{};
  HRESULT viewObjectStatus = S_OK;
};

struct FaultDesc {
  std::string service;
  long nth = 1;
  bool fromThenOn = false;
};

// Every member is optional so that the same description serves the initial host
// (applied over the host's defaults) and a later change (applied over the
// state the script has reached).
struct HostDesc {
  std::optional<bool> layout;
  std::optional<WindowDesc> window;
  std::optional<unsigned char> snapToGrid;
  std::optional<HRESULT> snapToGridStatus;
  std::optional<unsigned char> autoRoutingForNewConnection;
  std::optional<HRESULT> autoRoutingStatus;
  std::optional<unsigned char> straightConnectionByDefault;
  std::optional<unsigned char> use3DViewpoint;
  std::optional<unsigned char> flitfMode;
  std::optional<float> gridPitch;
  std::optional<float> viewPositionX;
  std::optional<float> viewPositionY;
  std::optional<double> sheetScaleX;
  std::optional<double> sheetScaleY;
  std::optional<double> sheetOffsetX;
  std::optional<double> sheetOffsetY;
  std::optional<double> lengthTolerance;
  std::optional<double> heightSnapGuard;
  std::optional<bool> toleranceReportsError;
  std::vector<FaultDesc> faults;
};

// --- scene ----------------------------------------------------------------

struct SchPortDesc {
  std::string id;
  bool hasDifPort = true;
  Point position;               // active view
  Point orientation{1.0, 0.0};  // active view
  std::vector<std::string> connections;
  int manageRouteExtremityOrientation = 1;
};

struct SymbolDesc {
  std::string name = "symbol";
  Point min;  // active view
  Point max;
};

struct SchComponentDesc {
  std::string id;
  std::optional<SymbolDesc> symbol;
};

struct SchRouteDesc {
  std::string id;
  bool hasDifRoute = true;
  HRESULT difRouteStatus = S_OK;
  std::vector<Point> points;  // active sheet
  int kind = 1;
  bool hasDescription = true;
  double angledEditionSetting = -1.0;
};

struct RoutableDesc {
  std::string id;
  std::string kind = "cable";
  double angledCreationSetting = -1.0;
};

// A graph object of a functional or logical diagram: a plain node, an
// instance occurrence or a port occurrence.
enum class GphKind { Node, Instance, Port };

struct GphObjectDesc {
  std::string id;
  GphKind kind = GphKind::Node;
  bool isNode = true;
  bool hasVisu = true;
  bool represented = true;
  int box = 0;
  float width = 0.0f;
  float height = 0.0f;
  float extent[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // xMin, xMax, yMin, yMax
  HRESULT extentStatus = S_OK;
  bool hasAnchor = false;
  float anchorX = 0.0f;
  float anchorY = 0.0f;
  std::uint32_t anchorDirection = 1;
  float defaultAnchorX = 0.0f;
  float defaultAnchorY = 0.0f;
  HRESULT defaultAnchorStatus = S_OK;
  bool minimized = false;
  double placementOriginX = 0.0;
  double placementOriginY = 0.0;
  float placementScaleX = 1.0f;
  float placementScaleY = 1.0f;
  std::optional<SymbolDesc> symbol;  // instances only
};

// Objects that only appear in picked paths.
enum class PathObjectKind { HandlerSelection, FLTypeInstance, FLTypeExpositionInstance, Plain };

struct PathObjectDesc {
  std::string id;
  PathObjectKind kind = PathObjectKind::Plain;
  std::string selected;  // handler selections: the designated object, empty for none
  HRESULT status = S_OK;
};

struct SceneDesc {
  std::vector<SchPortDesc> ports;
  std::vector<SchComponentDesc> components;
  std::vector<SchRouteDesc> routes;
  std::vector<RoutableDesc> routables;
  std::vector<GphObjectDesc> graphObjects;
  std::vector<PathObjectDesc> pathObjects;
};

// --- script -----------------------------------------------------------------

struct ConstructStep {
  std::string unused = "LinkAgentCommand";  // the command's text, which the agent keeps no use for
  std::string identifier = "LinkAgent";
  std::string text;
  std::uint64_t behaviour = 0;
};

struct SetStraightRouteModeStep {
  unsigned char straight = 0;
  unsigned char angled = 0;
  int angle = 0;
  unsigned char heightSnap = 0;
  int snappingMode = 0;
  double upperTolerance = 0.0;
  double lowerTolerance = 0.0;
};

struct SetOriginStep {
  float x = 0.0f;
  float y = 0.0f;
  unsigned char viewMode = 0;
  unsigned char firstPoint = 0;
  std::string object;  // empty: null
  unsigned char add = 0;
};

// A picked path, root first; an empty list with `isNull` is no path at all.
struct PathDesc {
  bool isNull = true;
  std::vector<std::string> elements;
};

struct SetOriginFromPathStep {
  PathDesc path;
  unsigned char positionFlag = 0;
  Point position;
  unsigned char viewMode = 0;
};

struct UpdateRepresentedRouteStep {
  std::string route;  // empty: null
};

enum class PointerEvent { Indication, Intersection, Mouse, NoEvent, NullNotification };

struct PointerStep {
  PointerEvent event = PointerEvent::Indication;
  double at[3] = {0.0, 0.0, 0.0};
  std::size_t atCount = 0;  // how many of `at` the scenario gave
  PathDesc over;            // null: nothing under the pointer, PrecheckPath is not called
  // A capture's replay names the command and the notification the host
  // passed (empty in a scenario, whose player makes them).
  std::string command;
  std::string notification;
};

// A capture's own steps: a path the dialog engine filtered or checked alone.
struct PrecheckPathStep {
  PathDesc path;
};

struct CheckPathStep {
  PathDesc path;
  int value = 0;
};

struct ModifyLastPointStep {
  Point point;
};

struct ResetAgentStep {};
struct GetLastPointStep {};

struct GetPointsForOrthoModeStep {
  std::vector<Point> initial;  // what the caller's list already holds
};

struct DestroyStep {};

// The host's description is most of a step's room, and a long script is
// mostly other steps: held apart, so that every other step is smaller.
struct HostStep {
  HostStep() : host(std::make_shared<HostDesc const>()) {}
  explicit HostStep(HostDesc desc) : host(std::make_shared<HostDesc const>(std::move(desc))) {}
  std::shared_ptr<HostDesc const> host;  // never null
};

using StepAction =
    std::variant<ConstructStep, SetStraightRouteModeStep, SetOriginStep, SetOriginFromPathStep,
                 UpdateRepresentedRouteStep, PointerStep, ModifyLastPointStep, ResetAgentStep, GetLastPointStep,
                 GetPointsForOrthoModeStep, DestroyStep, HostStep, PrecheckPathStep, CheckPathStep>;

struct Step {
  std::string op;    // as written in the scenario
  std::string note;  // free text shown with the step
  StepAction action;
};

struct Scenario {
  std::string name;
  std::string description;
  HostDesc host;
  SceneDesc scene;
  std::vector<Step> script;
};

}  // namespace replay
