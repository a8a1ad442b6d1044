// The simulated diagram editors' scene objects (graph objects and nodes,
// instance and port occurrences) and the visualisation tools that read their
// minimized state, scale and placement.
#include <gtest/gtest.h>

#include "AUTIGphNode.h"
#include "AUTIGphObject.h"
#include "QORI2DGeoVisu.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORRFLPLMVisuTools.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using DiagramSceneTest = QORHostTest;

// A placement is an offset in x and y followed by a scale in x and y, as the conversion tests
// below show. Empty braces give the default placement.
QORHandle<QORSimInstanceOccurrence> MakeInstance(QORSimPlacement placement) {
  QORHandle<QORSimInstanceOccurrence> instance = QORMake<QORSimInstanceOccurrence>();
  instance->placement = placement;
  return instance;
}

TEST_F(DiagramSceneTest, GraphObjectOffersTheInterfacesItsFlagsLeave) {
  struct Case {
    bool isNode, hasVisu;
  } const cases[] = {{true, true}, {false, true}, {true, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.isNode << ", visualisation " << c.hasVisu);
    QORHandle<QORSimGphObject> const object = QORMake<QORSimGphObject>();
    object->isNode = c.isNode;
    object->hasVisu = c.hasVisu;
    // Going through a base handle makes each typed handle below ask the object, so the flags
    // decide whether it is null.
    QORBaseUnknown_var const base(object);
    EXPECT_TRUE(AUTIGphObject_var(base));
    EXPECT_EQ(static_cast<bool>(AUTIGphNode_var(base)), c.isNode);
    EXPECT_EQ(static_cast<bool>(QORI2DGeoVisu_var(base)), c.hasVisu);
  }
}

TEST_F(DiagramSceneTest, RepresentationIsThereUntilTheSceneTakesItAway) {
  QORHandle<QORSimGphObject> const object = QORMake<QORSimGphObject>();
  QORI2DGeoVisu_var const visu(object);
  EXPECT_NE(visu->GetRep(), nullptr);
  // The representation is taken away while visu is held. The same handle then gives null, so
  // GetRep looks at the object's present state on each call.
  object->representation = nullptr;
  EXPECT_EQ(visu->GetRep(), nullptr);
}

TEST_F(DiagramSceneTest, NodeGivesItsOwnAnchorOnlyWhenItHasOneAndItsDefaultAnchorOnRequest) {
  QORHandle<QORSimGphObject> const object = QORMake<QORSimGphObject>();
  object->defaultAnchorX = 3.0f;
  object->defaultAnchorY = 4.0f;
  AUTIGphNode_var const node(object);
  float x = -1.0f;
  float y = -1.0f;
  // The object has no anchor of its own yet, so the call fails and leaves x at -1.
  EXPECT_E_FAIL(node->GetAnchorPoint(0, 0, x, y));
  EXPECT_EQ(x, -1.0f);
  // A second argument of -1 asks for the default anchor, which is given even though the object has
  // none of its own.
  EXPECT_S_OK(node->GetAnchorPoint(0, -1, x, y));
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(y, 4.0f);
  object->hasAnchor = true;
  object->anchorX = 7.0f;
  object->anchorY = 8.0f;
  object->anchorDirection = 32;
  // With hasAnchor set, the same call that failed above now gives the object's own anchor, 7 and
  // 8, not the default 3 and 4.
  EXPECT_S_OK(node->GetAnchorPoint(0, 0, x, y));
  EXPECT_EQ(x, 7.0f);
  EXPECT_EQ(y, 8.0f);
  std::uint32_t direction = 0;
  EXPECT_S_OK(node->GetAnchorDirection(0, direction));
  EXPECT_EQ(direction, 32u);
  // The object has an anchor by now, so it is the first argument of 1 that is refused, with a code
  // other than the plain failure above.
  EXPECT_STATUS(node->GetAnchorPoint(1, 0, x, y), E_INVALIDARG);
}

TEST_F(DiagramSceneTest, FailingDefaultAnchorAndExtentWriteNothing) {
  QORHandle<QORSimGphObject> const object = QORMake<QORSimGphObject>();
  object->defaultAnchorStatus = E_FAIL;
  object->extentStatus = E_FAIL;
  object->extentXMax = 9.0f;
  // Four different values, none of them equal to the extent of 9 set above, so a stray write or a
  // mixed-up argument would show.
  float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_E_FAIL(AUTIGphNode_var(object)->GetAnchorPoint(0, -1, values[0], values[1]));
  EXPECT_E_FAIL(AUTIGphObject_var(object)->GetExtent(values[0], values[1], values[2], values[3]));
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[1], 2.0f);
  EXPECT_EQ(values[2], 3.0f);
  EXPECT_EQ(values[3], 4.0f);
}

// The class names are asked of the host classes, not of the simulated ones, so the check is that
// the simulated occurrences pass for the real kinds. A plain graph object must pass for neither.
TEST_F(DiagramSceneTest, OccurrencesAreKindsOfTheirHostClasses) {
  QORBaseUnknown_var const instance(MakeInstance({}));
  QORBaseUnknown_var const port(QORHandle<QORSimPortOccurrence>(QORMake<QORSimPortOccurrence>()));
  QORBaseUnknown_var const plain(QORHandle<QORSimGphObject>(QORMake<QORSimGphObject>()));
  char const* instanceClass = QORRFLPLMInstanceOccurrence::ClassName();
  char const* portClass = QORRFLPLMPortOccurrence::ClassName();
  EXPECT_EQ(instance->IsAKindOf(instanceClass), 1);
  EXPECT_EQ(instance->IsAKindOf(portClass), 0);
  EXPECT_EQ(port->IsAKindOf(portClass), 1);
  EXPECT_EQ(port->IsAKindOf(instanceClass), 0);
  EXPECT_EQ(plain->IsAKindOf(instanceClass), 0);
  // Code that casts the implementation object to the host class, rather than asking by name, must
  // succeed too.
  EXPECT_NE(dynamic_cast<QORRFLPLMInstanceOccurrence*>(instance->GetImpl(0)), nullptr);
}

TEST_F(DiagramSceneTest, InstanceGivesItsSymbolAndTheBareHostClassNone) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance({});
  QORBaseUnknown_var symbol;
  // A new instance has no symbol, which is reported as a failure with a null handle.
  EXPECT_E_FAIL(instance->GetSymbol(symbol));
  EXPECT_FALSE(symbol);
  instance->symbol = QORHandle<QORSimDifSymbol>(QORMake<QORSimDifSymbol>());
  EXPECT_S_OK(instance->GetSymbol(symbol));
  // The caller gets the same symbol object, not a copy.
  EXPECT_EQ(symbol.GetPointer(), instance->symbol.GetPointer());
  QORHandle<QORRFLPLMInstanceOccurrence> const bare = QORMake<QORRFLPLMInstanceOccurrence>();
  // The handle still holds the symbol from the successful call, so finding it null afterwards
  // shows that the failing call clears it.
  EXPECT_E_FAIL(bare->GetSymbol(symbol));
  EXPECT_FALSE(symbol);
}

TEST_F(DiagramSceneTest, MinimizeStatusIsOneOnlyForAMinimizedOccurrence) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance({});
  EXPECT_EQ(QORRFLPLMVisuTools::GetMinimizeStatus(instance), 0);
  instance->minimized = true;
  EXPECT_EQ(QORRFLPLMVisuTools::GetMinimizeStatus(instance), 1);
  // A null handle and an object that is no occurrence both give 0. A result of 0 therefore does
  // not tell a caller that it has an occurrence of normal size.
  EXPECT_EQ(QORRFLPLMVisuTools::GetMinimizeStatus(QORBaseUnknown_var()), 0);
  EXPECT_EQ(QORRFLPLMVisuTools::GetMinimizeStatus(QORMake<QORBaseUnknown>()), 0);
}

TEST_F(DiagramSceneTest, ScaleComesFromThePlacementAndIsLeftOnFailure) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance({0.0, 0.0, 2.0f, 4.0f});
  float sx = 1.0f;
  float sy = 1.0f;
  // An object without a placement fails by itself, before any fault is armed.
  EXPECT_E_FAIL(QORRFLPLMVisuTools::GetScalingInstanceReference(QORMake<QORBaseUnknown>(), sx, sy));
  // The fault strikes the next call and is then used up, so the same call succeeds further down.
  QORSimFaults::FailCallWithoutWriting("GetScalingInstanceReference", 1);
  EXPECT_E_FAIL(QORRFLPLMVisuTools::GetScalingInstanceReference(instance, sx, sy));
  // Both scales still have their starting value of 1 after two failures, which differs from the
  // placement's 2 and 4.
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
  EXPECT_S_OK(QORRFLPLMVisuTools::GetScalingInstanceReference(instance, sx, sy));
  EXPECT_EQ(sx, 2.0f);
  EXPECT_EQ(sy, 4.0f);
}

TEST_F(DiagramSceneTest, ConversionsApplyThePlacementBothWays) {
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance({100.0, 200.0, 2.0f, 4.0f});
  QORMathPoint2D reference;
  // The offset is subtracted first and the scale divided out after: (110 - 100) / 2 = 5 and (240 -
  // 200) / 4 = 10.
  EXPECT_S_OK(QORRFLPLMVisuTools::ConvertPointGlobalToReference(instance, {110.0, 240.0, 0.0}, reference));
  EXPECT_EQ(reference, QORMathPoint2D(5.0, 10.0));
  // All three coordinates start at 1, so the zero expected for z below has to be written by the
  // call.
  QORMathPoint global(1.0, 1.0, 1.0);
  // The way back multiplies before it adds: 5 * 2 + 100 = 110 and 10 * 4 + 200 = 240. The
  // reference plane has no depth, so z comes out as 0.
  EXPECT_S_OK(QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(instance, reference, global));
  EXPECT_EQ(global.GetX(), 110.0);
  EXPECT_EQ(global.GetY(), 240.0);
  EXPECT_EQ(global.GetZ(), 0.0);
}

TEST_F(DiagramSceneTest, ConversionsWriteNothingForAnObjectWithoutPlacementOrWhenMadeToFail) {
  // The scale in x is 0, which cannot be divided out, so turning a global point into a reference
  // point has to fail for this instance.
  QORHandle<QORSimInstanceOccurrence> const flat = MakeInstance({0.0, 0.0, 0.0f, 1.0f});
  QORMathPoint2D reference(7.0, 8.0);
  QORMathPoint global(1.0, 2.0, 3.0);
  QORBaseUnknown_var const plain = QORMake<QORBaseUnknown>();
  EXPECT_E_FAIL(QORRFLPLMVisuTools::ConvertPointGlobalToReference(plain, {1.0, 1.0, 0.0}, reference));
  EXPECT_E_FAIL(QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(plain, {1.0, 1.0}, global));
  EXPECT_E_FAIL(QORRFLPLMVisuTools::ConvertPointGlobalToReference(flat, {1.0, 1.0, 0.0}, reference));
  // Both faults are armed after the calls that fail by themselves, which would otherwise use them
  // up.
  QORSimFaults::FailCallWithoutWriting("ConvertPointGlobalToReference", 1);
  QORSimFaults::FailCallWithoutWriting("ConvertPointReferenceToGlobal", 1);
  QORHandle<QORSimInstanceOccurrence> const instance = MakeInstance({});
  EXPECT_E_FAIL(QORRFLPLMVisuTools::ConvertPointGlobalToReference(instance, {1.0, 1.0, 0.0}, reference));
  EXPECT_E_FAIL(QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(instance, {1.0, 1.0}, global));
  // The outputs are checked once at the end, so they must have come through all of the failed
  // calls above with their starting values.
  EXPECT_EQ(reference, QORMathPoint2D(7.0, 8.0));
  EXPECT_EQ(global.GetX(), 1.0);
  EXPECT_EQ(global.GetZ(), 3.0);
}

}  // namespace
