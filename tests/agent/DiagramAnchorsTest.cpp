// Anchors on diagram occurrences: the outputs every failure leaves, the
// schematic hand-over, boxes with and without the position, and nodes by
// their own anchor, minimized extent, default anchor, scaled box and
// symbol-placed box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "QORAgentScenes.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

namespace {

// Start value of the direction output. No case below expects it back, so a resolution that leaves
// the direction unwritten shows up as a mismatch.
constexpr std::uint32_t kUntouched = 77;
// The position flag: 0 resolves without the position, 1 with it. Tests that loop over both show
// that the flag makes no difference to the rule they check.
constexpr unsigned char kBothFlags[] = {0, 1};
// The modes in which the diagram rules apply: 1 measures in global coordinates, 2 in view
// coordinates. Mode 0 is the schematic one and has a test of its own.
constexpr unsigned char kDiagramViewModes[] = {1, 2};

// A box whose box test answers `boxTest`, which counts whenever it is not 0.
QORHandle<QORSimGphObject> MakeBox(float width, float height, int boxTest = 1) {
  QORHandle<QORSimGphObject> box = QORMake<QORSimGphObject>();
  box->box = boxTest;
  box->width = width;
  box->height = height;
  return box;
}

// An occurrence that goes through the node rules, not the box rules of MakeBox. Own anchor,
// minimized state, extent and symbol keep their defaults until a test sets them.
QORHandle<QORSimInstanceOccurrence> MakeInstance(float width, float height) {
  QORHandle<QORSimInstanceOccurrence> instance = QORMake<QORSimInstanceOccurrence>();
  instance->width = width;
  instance->height = height;
  return instance;
}

// The symbol's box is 100 by 50, the size of the instances it is given to, so only its lower
// corner varies: (100, 200) gives 100 to 200 by 200 to 250.
QORBaseUnknown_var MakeSymbol(double minX, double minY) {
  QORHandle<QORSimDifSymbol> symbol = QORMake<QORSimDifSymbol>();
  symbol->minX = minX;
  symbol->maxX = minX + 100.0;
  symbol->minY = minY;
  symbol->maxY = minY + 50.0;
  return symbol;
}

// An instance whose implementation cannot be reached.
class InstanceWithoutImplementation : public QORSimInstanceOccurrence {
 public:
  // Null whatever is asked for, so a symbol set on such an instance has no effect: the test
  // without a symbol box expects the same answer as for an instance that has none.
  QORBaseUnknown* GetImpl(int /*which*/) const override { return nullptr; }
};

struct Anchor {
  HRESULT status;
  float x;
  float y;
  std::uint32_t direction;
};

// Floats are compared exactly, without a tolerance. The tests on rounding in double rely on this,
// since they tell neighbouring floats apart.
void ExpectAnchor(Anchor const& actual, HRESULT status, float x, float y, std::uint32_t direction) {
  EXPECT_STATUS(actual.status, status);
  EXPECT_EQ(actual.x, x);
  EXPECT_EQ(actual.y, y);
  EXPECT_EQ(actual.direction, direction);
}

// Runs each resolution through the probe on the fixture's agent. The view mode is state of that
// agent and stays until it is set again, so UseViewMode has to come before the Resolve it is meant
// for.
class DiagramAnchorsTest : public QORAgentTest {
 protected:
  // The agent starts in view mode 1; an origin with no object sets another.
  void UseViewMode(unsigned char viewMode) { _agent->SetOrigin(0.0f, 0.0f, viewMode, 0, QORBaseUnknown_var(), 0); }

  // Resolves on `object`, the outputs starting at (-1, -1) and kUntouched.
  Anchor Resolve(QORBaseUnknown_var const& object, unsigned char positionFlag, QORMathPoint2D position) {
    // The starting values differ from the zeros and DirectionUnresolved that failures are expected
    // to give, which proves that a failing call writes its outputs and does not merely leave them
    // alone.
    Anchor anchor{E_NOTIMPL, -1.0f, -1.0f, kUntouched};
    anchor.status = QORRFLPLMLinkAgentProbe(*_agent.GetPointer())
                        .GetCoordinates(object, positionFlag, position, anchor.x, anchor.y, anchor.direction);
    return anchor;
  }
};

// Each object lacks one thing the resolution needs. The position (10, 25) would give the anchor
// (0, 25) on a complete box of 100 by 50, so the zeros come from the failure and not from the
// geometry.
TEST_F(DiagramAnchorsTest, EveryFailureGivesZeroAndUnresolved) {
  QORHandle<QORSimGphObject> const link = MakeBox(100.0f, 50.0f);
  link->isNode = false;
  QORHandle<QORSimGphObject> const hidden = MakeBox(100.0f, 50.0f);
  hidden->hasVisu = false;
  QORHandle<QORSimGphObject> const unshown = MakeBox(100.0f, 50.0f);
  unshown->representation = nullptr;
  struct Case {
    char const* what;
    QORBaseUnknown_var object;
  } const cases[] = {
      {"no object", QORBaseUnknown_var()},      {"no graph object", QORMake<QORBaseUnknown>()},
      {"a graph object that is no node", link}, {"no 2D visualisation", hidden},
      {"no representation", unshown},
  };
  for (unsigned char viewMode : kDiagramViewModes) {
    UseViewMode(viewMode);
    for (Case const& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", view mode " << int{viewMode});
      ExpectAnchor(Resolve(c.object, 1, {10.0, 25.0}), E_FAIL, 0.0f, 0.0f, DirectionUnresolved);
    }
  }
}

TEST_F(DiagramAnchorsTest, InASchematicTheSchematicResolutionDecides) {
  UseViewMode(0);
  QORHandle<QORSimDifPort> const difPort = QORMake<QORSimDifPort>();
  // The port's own position and orientation make the answer: (0, 1) becomes DirectionUp. The
  // position (500, 500) handed in below has no influence, with either flag.
  difPort->position = {12.5, -3.0};
  difPort->orientation = {0.0, 1.0};
  QORHandle<QORSimSchPort> const port = QORMake<QORSimSchPort>();
  port->difPort = difPort;
  for (unsigned char flag : kBothFlags) {
    SCOPED_TRACE(int{flag});
    ExpectAnchor(Resolve(port, flag, {500.0, 500.0}), S_OK, 12.5f, -3.0f, DirectionUp);
  }
  // What the schematic resolution does not write keeps the values set first.
  ExpectAnchor(Resolve(QORMake<QORSimSchPort>(), 1, {5.0, 6.0}), S_OK, 0.0f, 0.0f, DirectionUnresolved);
  // A route fails too, but leaves the given position (5, 6) in the outputs. Zeros after a failure
  // are therefore a rule of the diagram modes, not of the schematic one.
  ExpectAnchor(Resolve(QORMake<QORSimSchRoute>(), 1, {5.0, 6.0}), E_FAIL, 5.0f, 6.0f, DirectionUnresolved);
  // The view mode chooses the resolution, not the object: a box that resolves in modes 1 and 2
  // fails here.
  ExpectAnchor(Resolve(MakeBox(100.0f, 50.0f), 1, {5.0, 6.0}), E_FAIL, 0.0f, 0.0f, DirectionUnresolved);
}

// The side is chosen as in the box-side rule, but the direction comes out reversed. At (10, 25)
// the diagonals of the 100 by 50 box stand at 5 and 45, so the point belongs to the left side; the
// anchor is (0, 25) and the direction DirectionRight, where CheckPosition gives DirectionLeft.
TEST_F(DiagramAnchorsTest, BoxWithThePositionTakesTheNearestSideFacingOutwards) {
  struct Case {
    double x, y;
    float anchorX, anchorY;
    std::uint32_t direction;
  } const cases[] = {{10.0, 25.0, 0.0f, 25.0f, DirectionRight},
                     {50.0, 25.0, 50.0f, 0.0f, DirectionUp},
                     {99.0, 40.0, 100.0f, 40.0f, DirectionLeft},
                     {75.0, 37.5, 75.0f, 50.0f, DirectionDown}};
  for (unsigned char viewMode : kDiagramViewModes) {
    UseViewMode(viewMode);
    for (int const boxTest : {1, 2, -1}) {
      for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << "), view mode " << int{viewMode}
                                        << ", box test " << boxTest);
        ExpectAnchor(Resolve(MakeBox(100.0f, 50.0f, boxTest), 1, {c.x, c.y}), S_OK, c.anchorX, c.anchorY, c.direction);
      }
    }
  }
}

// The anchor is (0, 50 / 2) = (0, 25) for a position inside the box and for one far outside it. No
// side is chosen, so the direction stays unresolved.
TEST_F(DiagramAnchorsTest, BoxWithoutThePositionTakesTheMiddleOfItsLeftSide) {
  for (QORMathPoint2D const& position : {QORMathPoint2D(99.0, 40.0), QORMathPoint2D(-7.0, 300.0)}) {
    SCOPED_TRACE(testing::Message() << "(" << position.GetX() << ", " << position.GetY() << ")");
    ExpectAnchor(Resolve(MakeBox(100.0f, 50.0f), 0, position), S_OK, 0.0f, 25.0f, DirectionUnresolved);
  }
}

// The instance is minimized as well, and with the flag set its box would give (50, 0) for this
// position. Getting (7, 8) shows that the node's own anchor goes before both rules.
TEST_F(DiagramAnchorsTest, NodeWithAnAnchorOfItsOwnGivesItFirst) {
  for (unsigned char flag : kBothFlags) {
    SCOPED_TRACE(int{flag});
    QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
    instance->hasAnchor = true;
    instance->anchorX = 7.0f;
    instance->anchorY = 8.0f;
    instance->anchorDirection = DirectionLeft;
    instance->minimized = true;
    ExpectAnchor(Resolve(instance, flag, {50.0, 25.0}), S_OK, 7.0f, 8.0f, DirectionLeft);
  }
}

// The node's own anchor counts when its status succeeds, S_FALSE included;
// written with a failure it does not, and the minimized rule decides.
TEST_F(DiagramAnchorsTest, NodeAnchorCountsByItsStatusNotByWhatItWrote) {
  struct Case {
    char const* what;
    HRESULT status;
    float x, y;
    std::uint32_t direction;
  } const cases[] = {
      {"S_FALSE", S_FALSE, 7.0f, 8.0f, DirectionLeft},
      {"a failure with the anchor written", E_FAIL, 20.0f, 30.0f, DirectionUnresolved},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The armed answer supplies both the status and the anchor (7, 8), which is why anchorX and
    // anchorY are not set on the instance.
    QORSimFaults::AnswerCall("GetAnchorPoint", 1, QORSimFaults::Mode::Once, c.status, {7.0, 8.0});
    QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
    instance->hasAnchor = true;
    instance->anchorDirection = DirectionLeft;
    instance->minimized = true;
    // The centre of this extent is (20, 30), well away from (7, 8), so the result tells which of
    // the two rules decided.
    instance->extentXMin = 10.0f;
    instance->extentXMax = 30.0f;
    instance->extentYMin = 20.0f;
    instance->extentYMax = 40.0f;
    ExpectAnchor(Resolve(instance, 1, {50.0, 25.0}), S_OK, c.x, c.y, c.direction);
  }
}

// Once the node's anchor counts, its direction is what the direction call
// leaves, whatever its status: a failing node leaves the direction given,
// DirectionUnresolved, as its header promises; one that breaks that promise
// and writes is not guarded against.
TEST_F(DiagramAnchorsTest, NodeDirectionIsWhatTheCallLeavesWhateverItsStatus) {
  struct Case {
    char const* what;
    std::function<void()> arm;
    std::uint32_t direction;
  } const cases[] = {
      {"a failure that writes nothing", [] { QORSimFaults::FailCall("GetAnchorDirection", 1); }, DirectionUnresolved},
      {"a failure that writes a direction",
       [] { QORSimFaults::AnswerCall("GetAnchorDirection", 1, QORSimFaults::Mode::Once, E_FAIL, {DirectionUp}); },
       DirectionUp},
      {"S_FALSE with a direction",
       [] { QORSimFaults::AnswerCall("GetAnchorDirection", 1, QORSimFaults::Mode::Once, S_FALSE, {DirectionDown}); },
       DirectionDown},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops whatever the previous case armed. It has to run before arm(), or it would remove the
    // fault this case is about.
    QORSimFaults::Reset();
    c.arm();
    QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
    instance->hasAnchor = true;
    instance->anchorX = 7.0f;
    instance->anchorY = 8.0f;
    // None of the cases expects DirectionLeft, so the instance's own direction would give itself
    // away if it were used in place of the armed answer.
    instance->anchorDirection = DirectionLeft;
    ExpectAnchor(Resolve(instance, 1, {50.0, 25.0}), S_OK, 7.0f, 8.0f, c.direction);
  }
}

// The centre is ((10 + 30) / 2, (20 + 40) / 2) = (20, 30). The position is ignored with either
// flag, and no direction is resolved.
TEST_F(DiagramAnchorsTest, MinimizedInstanceIsAnchoredAtTheCentreOfItsExtent) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
  instance->minimized = true;
  instance->extentXMin = 10.0f;
  instance->extentXMax = 30.0f;
  instance->extentYMin = 20.0f;
  instance->extentYMax = 40.0f;
  for (unsigned char flag : kBothFlags) {
    SCOPED_TRACE(int{flag});
    ExpectAnchor(Resolve(instance, flag, {50.0, 25.0}), S_OK, 20.0f, 30.0f, DirectionUnresolved);
  }
  // A failing extent is not passed on as a failure: the status stays S_OK and the anchor falls
  // back to (0, 0).
  instance->extentStatus = E_FAIL;
  ExpectAnchor(Resolve(instance, 1, {50.0, 25.0}), S_OK, 0.0f, 0.0f, DirectionUnresolved);
}

TEST_F(DiagramAnchorsTest, WithoutThePositionANodeTakesItsDefaultAnchor) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
  instance->defaultAnchorX = 3.0f;
  instance->defaultAnchorY = 4.0f;
  QORSimJournal::Enable(true);
  ExpectAnchor(Resolve(instance, 0, {50.0, 25.0}), S_OK, 3.0f, 4.0f, DirectionUnresolved);
  auto const asked = QORSimJournal::EntriesOf("GetAnchorPoint");
  // Two calls are expected: the first asks for the node's own anchor, which this instance lacks,
  // the second, with -1 as its last argument, for the default one. The assertion stops the test
  // before the entries are indexed if either is missing.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].args, (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(asked[1].args, (std::vector<std::string>{"0", "-1"}));
  // As with the extent, a default anchor that fails still gives S_OK, with zeros.
  instance->defaultAnchorStatus = E_FAIL;
  ExpectAnchor(Resolve(instance, 0, {50.0, 25.0}), S_OK, 0.0f, 0.0f, DirectionUnresolved);
}

// Scaled by (2, 2), the box of 100 by 50 is measured as 50 by 25: (45, 12.5)
// lies right of its falling diagonal, where the unscaled box has its bottom.
// Scaled by (2.5, 0.5) it is 40 by 100, where (35, 50) lies nearest the
// right side; with the scales swapped it would be 200 by 20, and the top.
TEST_F(DiagramAnchorsTest, InGlobalCoordinatesTheBoxIsScaledByItsReference) {
  // Directions of nodes name the side itself and are not reversed as they are for boxes. In the
  // last case the box stays 100 by 50: at x = 45 its diagonals stand at 22.5 and 27.5, and 12.5
  // lies below both, hence the bottom side.
  struct Case {
    char const* what;
    float scaleX, scaleY;
    bool scaleFails;
    double x, y;
    float anchorX, anchorY;
    std::uint32_t direction;
  } const cases[] = {
      {"scaled: right side", 2.0f, 2.0f, false, 45.0, 12.5, 50.0f, 12.5f, DirectionRight},
      {"scaled: left side, no opposite", 2.0f, 2.0f, false, 10.0, 12.5, 0.0f, 12.5f, DirectionLeft},
      {"scaled unevenly: right side", 2.5f, 0.5f, false, 35.0, 50.0, 40.0f, 50.0f, DirectionRight},
      {"the scale fails: unscaled", 2.0f, 2.0f, true, 45.0, 12.5, 45.0f, 0.0f, DirectionDown},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORSimFaults::Reset();
    if (c.scaleFails) QORSimFaults::FailCallWithoutWriting("GetScalingInstanceReference", 1);
    QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
    // The placement's origin (1000, 1000) does not enter into the anchor, which is measured from
    // the box's own corner; only the scales matter.
    instance->placement = {1000.0, 1000.0, c.scaleX, c.scaleY};
    ExpectAnchor(Resolve(instance, 1, {c.x, c.y}), S_OK, c.anchorX, c.anchorY, c.direction);
  }
}

TEST_F(DiagramAnchorsTest, InViewCoordinatesTheBoxStartsAtTheSymbolsCorner) {
  UseViewMode(2);
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
  instance->symbol = MakeSymbol(100.0, 200.0);
  // Less the corner (100, 200) the position is (10, 25) locally, which is nearest the left side at
  // (0, 25). Adding the corner back gives (100, 225).
  ExpectAnchor(Resolve(instance, 1, {110.0, 225.0}), S_OK, 100.0f, 225.0f, DirectionLeft);
}

// The local anchor (0, 22) snaps to (0, 20) in the symbol's frame; moved by
// the corner (105, 203) it is off the grid.
TEST_F(DiagramAnchorsTest, TheSymbolPlacedAnchorIsSnappedBeforeItIsMoved) {
  UseViewMode(2);
  Host().settings.snapToGrid = 1;
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
  instance->symbol = MakeSymbol(105.0, 203.0);
  // The local point is (115 - 105, 225 - 203) = (10, 22), nearest the left side. Snapping after
  // the move would have started from (105, 225) and could not have kept the corner's offset from
  // the grid.
  ExpectAnchor(Resolve(instance, 1, {115.0, 225.0}), S_OK, 105.0f, 223.0f, DirectionLeft);
}

// The local point and the anchor moved back by a corner that no float holds
// are computed in double and only then narrowed; the local point's own
// narrowing leaves the anchor one float below the position (float arithmetic
// would land elsewhere, on the position's float or above it).
TEST_F(DiagramAnchorsTest, TheSymbolsCornerIsTakenOffAndAddedBackInDouble) {
  UseViewMode(2);
  struct Case {
    char const* what;
    double cornerX, cornerY;
    QORMathPoint2D position;
    float x, y;
    std::uint32_t direction;
  } const cases[] = {
      {"bottom side: (33.3, 1.3) locally", 10.1, 20.6, {43.4, 21.9}, std::nextafter(43.4f, 0.0f), 20.6f, DirectionDown},
      {"left side: (1.7, 22.3) locally", 10.1, 10.1, {11.8, 32.4}, 10.1f, std::nextafter(32.4f, 0.0f), DirectionLeft},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
    instance->symbol = MakeSymbol(c.cornerX, c.cornerY);
    ExpectAnchor(Resolve(instance, 1, c.position), S_OK, c.x, c.y, c.direction);
  }
}

// All five nodes succeed with (0, 0) and DirectionDown, which is what the box-side rule gives for
// the local point (0, 0). Had (110, 225) been used, it would lie above both diagonals and give the
// top side.
TEST_F(DiagramAnchorsTest, InViewCoordinatesWithoutASymbolBoxThePositionIsNotUsed) {
  UseViewMode(2);
  QORHandle<QORSimInstanceOccurrence> const noSymbol = MakeInstance(100.0f, 50.0f);
  QORHandle<QORSimInstanceOccurrence> const plainSymbol = MakeInstance(100.0f, 50.0f);
  plainSymbol->symbol = QORMake<QORBaseUnknown>();
  QORHandle<InstanceWithoutImplementation> const unreachable = QORMake<InstanceWithoutImplementation>();
  unreachable->width = 100.0f;
  unreachable->height = 50.0f;
  // The symbol is a good one: on an ordinary instance it would give (100, 225) for this position,
  // as in the symbol's corner test. Only the unreachable implementation makes the difference.
  unreachable->symbol = MakeSymbol(100.0, 200.0);
  QORHandle<QORSimPortOccurrence> const port = QORMake<QORSimPortOccurrence>();
  port->width = 100.0f;
  port->height = 50.0f;
  QORHandle<QORSimGphObject> const node = QORMake<QORSimGphObject>();
  node->width = 100.0f;
  node->height = 50.0f;
  struct Case {
    char const* what;
    QORBaseUnknown_var object;
  } const cases[] = {
      {"an instance without symbol", noSymbol},
      {"a symbol that is no diagram symbol", plainSymbol},
      {"an instance whose implementation is out of reach", unreachable},
      {"a port occurrence", port},
      {"a node that is no occurrence", node},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAnchor(Resolve(c.object, 1, {110.0, 225.0}), S_OK, 0.0f, 0.0f, DirectionDown);
  }
}

// Unlike a missing symbol, a failing symbol box still lets the position count. The corner stays
// (0, 0), so (10, 25) is taken as the local point and gives (0, 25) on the left. With the corner
// (100, 200) taken off, the point would be (-90, -175), nearest the bottom side.
TEST_F(DiagramAnchorsTest, ASymbolBoxThatFailsLeavesTheCornerAtTheOrigin) {
  UseViewMode(2);
  QORSimFaults::FailCallWithoutWriting("GetSymbolBoundingBox", 1);
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance(100.0f, 50.0f);
  instance->symbol = MakeSymbol(100.0, 200.0);
  ExpectAnchor(Resolve(instance, 1, {10.0, 25.0}), S_OK, 0.0f, 25.0f, DirectionLeft);
}

}  // namespace
