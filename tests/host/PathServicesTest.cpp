// The simulated host's picked paths: graph handler selections, FL type
// exposition instances, the FLITF mode and the occurrence a path designates.
#include <gtest/gtest.h>

#include "QORISch2DPort.h"
#include "QORImmRFLPNavigatorTypingServices.h"
#include "QORRFLPLMBaseViewServices.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using PathServicesTest = QORHostTest;

// A bare object counts as no occurrence: the lookup tests below put it at the root or the leaf and
// expect it to be passed over.
QORBaseUnknown_var Plain() { return QORMake<QORBaseUnknown>(); }
QORBaseUnknown_var InstanceOccurrence() { return QORMake<QORRFLPLMInstanceOccurrence>(); }
QORBaseUnknown_var PortOccurrence() { return QORMake<QORRFLPLMPortOccurrence>(); }

TEST_F(PathServicesTest, HandlerSelectionGivesItsObjectWithAReferenceForTheCaller) {
  QORBaseUnknown_var const object = Plain();
  QORHandle<QORSimGphHandlerSelection> const handler = QORMake<QORSimGphHandlerSelection>();
  // The handler and the local variable both hold the object here, so the pointer read back can be
  // compared while the object is surely alive.
  handler->selected = object;
  QORBaseUnknown* out = nullptr;
  EXPECT_S_OK(handler->GetSelectedObject(&out));
  // GetSelectedObject hands out a reference that belongs to the caller. QORAdopt takes it over
  // without adding another, so it is released once when the variable goes out of scope; keeping
  // only the raw pointer would leak it.
  QORBaseUnknown_var const given = QORAdopt(out);
  EXPECT_EQ(given.GetPointer(), object.GetPointer());
}

TEST_F(PathServicesTest, FailingHandlerSelectionGivesNothing) {
  QORHandle<QORSimGphHandlerSelection> const handler = QORMake<QORSimGphHandlerSelection>();
  handler->selected = Plain();
  handler->status = E_FAIL;
  // The out pointer starts non-null on purpose. Only then does the null check below prove that the
  // failing call overwrote it, rather than leaving it as it was.
  QORBaseUnknown* out = handler.GetPointer();
  EXPECT_E_FAIL(handler->GetSelectedObject(&out));
  EXPECT_EQ(out, nullptr);
}

TEST_F(PathServicesTest, HandlerPathEndsOnTheHandler) {
  QORBaseUnknown_var const object = Plain();
  QORHandle<QORPathElement> const path = QORSimMakeHandlerPath(object, {Plain()});
  // This sets the walk cursor so that the first NextFatherElement gives the leaf itself and not
  // its father. The handler must therefore be the last element of the path.
  path->InitToLeafElement();
  QORIRFLPLMGphHandlerSelection_var const handler = path->NextFatherElement();
  ASSERT_TRUE(handler);
  QORBaseUnknown* out = nullptr;
  EXPECT_S_OK(handler->GetSelectedObject(&out));
  EXPECT_EQ(QORAdopt(out).GetPointer(), object.GetPointer());
  // One element was passed in and the helper added the handler behind it, which makes two. The
  // selected object is reached through the handler and is not an element itself.
  EXPECT_EQ(path->GetElements().size(), 2u);
}

TEST_F(PathServicesTest, PathIsCutAtTheTypeExpositionInstanceByItsClassName) {
  QORBaseUnknown_var const exposition = QORMake<QORSimFLTypeExpositionInstance>();
  QORBaseUnknown_var const root = Plain();
  QORHandle<QORPathElement> const path =
      QORSimMakePath({root, exposition, InstanceOccurrence(), QORMake<QORSimFLTypeInstance>()});
  EXPECT_EQ(exposition->IsAKindOf(QORIFLTypeExpositionInstance::ClassName()), 1);
  // The cut keeps the elements from the root down to the match, the match included. Of root,
  // exposition, occurrence and type instance, the first two remain, so the exposition sits at
  // index 1. The sub-path comes with its own reference, hence QORAdopt.
  QORHandle<QORPathElement> const cut = QORAdopt(path->GetSubPath(QORIFLTypeExpositionInstance::ClassName()));
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->GetElements().size(), 2u);
  EXPECT_EQ(cut->GetElements()[1].GetPointer(), exposition.GetPointer());
}

TEST_F(PathServicesTest, FlitfModeFollowsTheHostSettings) {
  EXPECT_EQ(QORImmRFLPNavigatorTypingServices::IsFLITFModeActivated(), 0);
  Host().settings.flitfMode = 1;
  // The mode is read as zero or non-zero; the test does not tie callers to one particular non-zero
  // value.
  EXPECT_NE(QORImmRFLPNavigatorTypingServices::IsFLITFModeActivated(), 0);
}

// When several elements qualify, the one closest to the leaf wins: a port below an instance gives
// the port, and a schematic port inside a component gives the schematic port.
TEST_F(PathServicesTest, OccurrenceIsTheElementNearestTheLeafThatIsOne) {
  QORBaseUnknown_var const instance = InstanceOccurrence();
  QORBaseUnknown_var const port = PortOccurrence();
  QORBaseUnknown_var const schematicPort = QORMake<QORSimSchPort>();
  QORBaseUnknown_var const component = QORMake<QORSimSchComponent>();
  QORBaseUnknown_var const route = QORMake<QORSimSchRoute>();
  struct Case {
    char const* name;
    QORHandle<QORPathElement> path;
    // A borrowed pointer, compared by identity only. The local handles above keep these objects
    // alive for the whole loop; null means that no element qualifies.
    QORBaseUnknown* expected;
  } const cases[] = {
      {"instance under plain leaf", QORSimMakePath({Plain(), instance, Plain()}), instance.GetPointer()},
      {"port below instance", QORSimMakePath({instance, port}), port.GetPointer()},
      {"schematic port", QORSimMakePath({component, schematicPort, Plain()}), schematicPort.GetPointer()},
      {"schematic component", QORSimMakePath({Plain(), component}), component.GetPointer()},
      {"schematic route", QORSimMakePath({route}), route.GetPointer()},
      {"no occurrence", QORSimMakePath({Plain(), Plain()}), nullptr},
      {"empty path", QORSimMakePath({}), nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QORRFLPLMBaseViewServices::GiveOccurenceFromPLMObject(c.path.GetPointer()).GetPointer(), c.expected);
  }
  // A null path is accepted and gives an empty result, the same answer as a path without an
  // occurrence.
  EXPECT_FALSE(QORRFLPLMBaseViewServices::GiveOccurenceFromPLMObject(nullptr));
}

TEST_F(PathServicesTest, OccurrenceLookupLeavesTheWalkCursorAlone) {
  QORBaseUnknown_var const leaf = Plain();
  QORHandle<QORPathElement> const path = QORSimMakePath({InstanceOccurrence(), leaf});
  // The cursor is part of the path, so a lookup that walked with it would move it for whoever is
  // in the middle of a walk. It is set before the lookup, and the next step must still give the
  // leaf.
  path->InitToLeafElement();
  static_cast<void>(QORRFLPLMBaseViewServices::GiveOccurenceFromPLMObject(path.GetPointer()));
  EXPECT_EQ(path->NextFatherElement(), leaf.GetPointer());
}

}  // namespace
