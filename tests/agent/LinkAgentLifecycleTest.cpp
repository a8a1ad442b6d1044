// The link agent as an object: construction in each kind of window, the
// auto-routing preview, destruction, ResetAgent, the routing options, the
// rubber-band accessors and the class identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QORAgentInvariants.h"
#include "QORAgentScenes.h"
#include "QORAutoRoutePreview.h"
#include "QORMetaClass.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimLedger.h"

namespace {

constexpr char kPreviewAllocation[] = "QORPolylinePreviewWrapper::new";

using Probe = QORRFLPLMLinkAgentProbe;

class LinkAgentLifecycleTest : public QORHostTest {};

struct WindowCase {
  char const* name;
  std::function<void()> makeScene;
  int previewType;
};

TEST_F(LinkAgentLifecycleTest, PreviewTypeFollowsTheCurrentWindow) {
  WindowCase const cases[] = {
      {"schematic window", [] { MakeSchematicWindowCurrent(); }, 2},
      {"FL editor window", [] { MakeFLEditorWindowCurrent(); }, 1},
      {"other window", [] { MakeOtherWindowCurrent(); }, 1},
      {"no window", [] {}, 1},
      {"no layout",
       [] {
         MakeSchematicWindowCurrent();
         Host().hasLayout = false;
       },
       1},
  };
  for (WindowCase const& c : cases) {
    SCOPED_TRACE(c.name);
    QORSimHost::Reset();
    c.makeScene();
    QORLinkAgent_var agent = MakeAgent();
    QORPolylinePreviewWrapper* preview = Probe(*agent).Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->MyType(), c.previewType);
    EXPECT_EQ(preview->GetNumberOfPoints(), 0);
    EXPECT_EQ(preview->GetStraightRouteMode(), 0);
    EXPECT_EQ(preview->GetOwner(), static_cast<QORBaseUnknown*>(agent.GetPointer()));
  }
}

// A new agent is the base agent it was given, has no rubber band yet, and
// takes the view position of this moment as the offset of every 2D
// indication it will read, even once the view has moved.
TEST_F(LinkAgentLifecycleTest, ANewAgentIsItsBaseAgentWithNoRubberBandAndTheViewPositionOfNow) {
  Host().viewPositionX = 12.5f;
  Host().viewPositionY = -3.25f;
  QORSimJournal::Enable(true);
  QORLinkAgent_var agent = QORMake<QORRFLPLMLinkAgentObject>("first", "Identifier", "Text", 0x1234567890ull);
  EXPECT_EQ(agent->GetIdentifier().Compare("Identifier"), 0);
  EXPECT_EQ(agent->GetText().Compare("Text"), 0);
  EXPECT_EQ(agent->GetBehaviour(), 0x1234567890ull);

  auto const viewPositionCalls = QORSimJournal::EntriesOf("GetViewPosition");
  ASSERT_EQ(viewPositionCalls.size(), 1u);
  EXPECT_EQ(viewPositionCalls[0].args[0], "null");

  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(0.0, 0.0));
  QORListValQORMathPoint2D points;
  agent->GetPointsForOrthoMode(points);
  EXPECT_EQ(points.Size(), 0);

  Host().viewPositionX = 100.0f;
  Host().viewPositionY = 100.0f;
  agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(1.0, 2.0).GetPointer());
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(13.5, -1.25));
}

// The preview exists before the view position is read, and the auto-routing
// setting is read after it and before the window is asked for its preview.
TEST_F(LinkAgentLifecycleTest, ConstructionAsksTheHostInItsOrder) {
  MakeFLEditorWindowCurrent();
  Host().settings.autoRoutingForNewConnection = 1;
  QORSimFaults::StartCounting();
  QORLinkAgent_var agent = MakeAgent();
  std::vector<std::string> const watched = {kPreviewAllocation, "GetViewPosition", "UseAutoRoutingForNewConnection",
                                            "RegisterAutoRoutingPreview"};
  std::vector<std::string> asked;
  for (std::string const& service : QORSimFaults::CountedServices()) {
    if (std::find(watched.begin(), watched.end(), service) != watched.end()) asked.push_back(service);
  }
  EXPECT_EQ(asked, watched);
}

TEST_F(LinkAgentLifecycleTest, AFailingViewPositionLeavesTheOffsetsAtZero) {
  Host().viewPositionX = 12.5f;
  QORSimFaults::FailCallWithoutWriting("GetViewPosition", 1);
  QORLinkAgent_var agent = MakeAgent();
  EXPECT_EQ(Probe(*agent).ViewOffsetX(), 0.0f);
}

TEST_F(LinkAgentLifecycleTest, AFailedSchematicPreviewAllocationFallsBackToTypeOne) {
  MakeSchematicWindowCurrent();
  QORSimFaults::FailCall(kPreviewAllocation, 1);
  QORLinkAgent_var agent = MakeAgent();
  ASSERT_NE(Probe(*agent).Preview(), nullptr);
  EXPECT_EQ(Probe(*agent).Preview()->MyType(), 1);
}

TEST_F(LinkAgentLifecycleTest, WithoutAPreviewEveryOperationSkipsIt) {
  MakeSchematicWindowCurrent();
  QORSimFaults::FailCall(kPreviewAllocation, 1, QORSimFaults::Mode::FromThenOn);
  QORLinkAgent_var agent = MakeAgent();
  Probe const state(*agent);
  ASSERT_EQ(state.Preview(), nullptr);

  // The options still count: the moving end snaps to the origin's height.
  agent->SetOrigin(0.0f, 0.0f, 1, 0, NULL_var, 1);
  agent->SetStraightRouteMode(1, 1, 30, 1, QORRFLPLMLinkAgentObject::SnapByDistance, 2.0, 1.0);
  agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(50.0, 1.5).GetPointer());
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(50.0, 0.0));
  EXPECT_S_OK(agent->ResetAgent());
  EXPECT_EQ(state.Preview(), nullptr);
  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(1.0, 2.0));
  QORListValQORMathPoint2D points;
  points.Append(QORMathPoint2D(7.0, 8.0));
  agent->GetPointsForOrthoMode(points);
  ASSERT_EQ(points.Size(), 1);
  EXPECT_EQ(points[1], QORMathPoint2D(7.0, 8.0));
}

struct AutoRoutingCase {
  char const* name;
  unsigned char setting;
  HRESULT status;
  bool flEditor;
  bool registers;
};

TEST_F(LinkAgentLifecycleTest, AutoRoutingPreviewIsRegisteredOnlyWhenTheSettingIsExactlyOne) {
  AutoRoutingCase const cases[] = {
      {"on, FL editor", 1, S_OK, true, true},
      {"off", 0, S_OK, true, false},
      {"value 2", 2, S_OK, true, false},
      {"setting unreadable", 1, E_FAIL, true, false},
      {"on, read with S_FALSE", 1, S_FALSE, true, true},
      {"on, schematic window", 1, S_OK, false, false},
  };
  for (AutoRoutingCase const& c : cases) {
    SCOPED_TRACE(c.name);
    QORSimHost::Reset();
    QORSimFLEditorWindow* editor = c.flEditor ? &MakeFLEditorWindowCurrent() : nullptr;
    if (!c.flEditor) MakeSchematicWindowCurrent();
    Host().settings.autoRoutingForNewConnection = c.setting;
    Host().settings.autoRoutingStatus = c.status;
    QORLinkAgent_var agent = MakeAgent();
    QORAutoRoutePreview* registered = Probe(*agent).AutoRoutePreview();
    agent = nullptr;
    if (!c.registers) {
      EXPECT_EQ(registered, nullptr);
      if (editor != nullptr) {
        EXPECT_EQ(editor->registerCalls + editor->unregisterCalls, 0);
      }
      continue;
    }
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered, editor->autoRoutePreview.GetPointer());
    EXPECT_EQ(editor->registerCalls, 1);
    EXPECT_EQ(editor->lastShow, 1);
    EXPECT_EQ(editor->unregisterCalls, 1);
    EXPECT_EQ(editor->registrations, 0);
  }
}

// A host may write the value 1 and still answer a failure: the setting does
// not count then, and no window is asked for its preview.
TEST_F(LinkAgentLifecycleTest, AutoRoutingSettingReadWithAFailureCountsAsOffWhateverItWrote) {
  for (HRESULT const status : {E_FAIL, E_OUTOFMEMORY}) {
    SCOPED_TRACE(testing::Message() << std::hex << status);
    QORSimHost::Reset();
    QORSimFLEditorWindow& editor = MakeFLEditorWindowCurrent();
    QORSimFaults::AnswerCall("UseAutoRoutingForNewConnection", 1, QORSimFaults::Mode::Once, status, {1});
    QORLinkAgent_var agent = MakeAgent();
    EXPECT_EQ(Probe(*agent).AutoRoutePreview(), nullptr);
    agent = nullptr;
    EXPECT_EQ(editor.registerCalls + editor.unregisterCalls, 0);
  }
}

// The registration belongs to the window the agent registered with, whatever
// the application shows when the agent goes.
TEST_F(LinkAgentLifecycleTest, DestructionUnregistersFromTheWindowItRegisteredWith) {
  struct Case {
    char const* name;
    std::function<void()> atDestruction;
  };
  Case const cases[] = {
      {"the same window current", [] {}},
      {"another FL editor window current", [] { MakeFLEditorWindowCurrent(); }},
      {"a schematic window current", [] { MakeSchematicWindowCurrent(); }},
      {"no window current", [] { Host().currentWindow = nullptr; }},
      {"no layout", [] { Host().hasLayout = false; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    QORSimHost::Reset();
    QORHandle<QORSimFLEditorWindow> registeredWith(&MakeFLEditorWindowCurrent());
    Host().settings.autoRoutingForNewConnection = 1;
    QORLinkAgent_var agent = MakeAgent();
    ASSERT_EQ(Probe(*agent).AutoRoutePreview(), registeredWith->autoRoutePreview.GetPointer());
    c.atDestruction();
    auto* current = dynamic_cast<QORSimFLEditorWindow*>(Host().currentWindow.GetPointer());
    agent = nullptr;
    EXPECT_EQ(registeredWith->unregisterCalls, 1);
    EXPECT_EQ(registeredWith->registrations, 0);
    if (current != nullptr && current != registeredWith.GetPointer()) {
      EXPECT_EQ(current->registerCalls + current->unregisterCalls, 0);
    }
    EXPECT_TRUE(QORSimLedger::TakeViolations().empty());
  }
}

// The agent keeps the window it registered with alive: the host may let go
// of it (another window current, the first one dropped by the frame) and the
// unregistration still reaches it, then the window goes with the agent.
TEST_F(LinkAgentLifecycleTest, TheWindowRegisteredWithLivesAsLongAsTheAgent) {
  QORSimFLEditorWindow* const registeredWith = &MakeFLEditorWindowCurrent();
  Host().settings.autoRoutingForNewConnection = 1;
  QORLinkAgent_var agent = MakeAgent();
  EXPECT_EQ(Probe(*agent).AutoRouteWindow().GetPointer(), static_cast<QORIFLEditorWindow*>(registeredWith));
  MakeFLEditorWindowCurrent();  // the frame lets go of the first window
  agent = nullptr;
  // Had the first window gone with the frame's reference, it would have
  // closed with the registration outstanding.
  EXPECT_TRUE(QORSimLedger::TakeViolations().empty());
}

// A window that gives no preview holds no registration: the agent keeps no
// reference on it and sends it nothing at destruction.
TEST_F(LinkAgentLifecycleTest, AFailedRegistrationKeepsNoWindowAndNeedsNoUnregistration) {
  QORSimFLEditorWindow& editor = MakeFLEditorWindowCurrent();
  Host().settings.autoRoutingForNewConnection = 1;
  QORSimFaults::FailCall("RegisterAutoRoutingPreview", 1);
  QORLinkAgent_var agent = MakeAgent();
  EXPECT_EQ(Probe(*agent).AutoRoutePreview(), nullptr);
  EXPECT_EQ(Probe(*agent).AutoRouteWindow().GetPointer(), nullptr);
  agent = nullptr;
  EXPECT_EQ(editor.registerCalls, 1);
  EXPECT_EQ(editor.unregisterCalls, 0);
}

TEST_F(LinkAgentLifecycleTest, DestructionHidesAndReleasesThePreviewAndTheHandles) {
  QORBaseUnknown_var route = QORMake<QORBaseUnknown>();
  QORLinkAgent_var agent = MakeAgent();
  agent->UpdateRepresentedRoute(route.GetPointer());
  QORHandle<QORPolylinePreviewWrapper> preview(Probe(*agent).Preview());
  agent = nullptr;
  EXPECT_EQ(preview->GetVisibility(), 0);
  // The live-count check of the fixture shows that the agent gave up its own
  // references on the preview and on the route.
}

TEST_F(LinkAgentLifecycleTest, ResetAgentSwapsInAnEmptyPreviewOfTheSameTypeAndKeepsEveryField) {
  MakeSchematicWindowCurrent();
  QORLinkAgent_var agent = MakeAgent();
  Probe const state(*agent);
  agent->SetStraightRouteMode(1, 1, 30, 1, QORRFLPLMLinkAgentObject::SnapByDistance, 2.0, 1.0);
  state.Preview()->SetStraightRouteMode(0);  // the new preview takes _StraightMode, not the old one's
  QORHandle<QORSimSchRoute> origin = QORMake<QORSimSchRoute>();
  QORHandle<QORSimDifRoute> originRoute = QORMake<QORSimDifRoute>();
  originRoute->points = {{-100.0, 0.0}, {100.0, 0.0}};
  origin->difRoute = originRoute;
  agent->SetOrigin(5.0f, 0.0f, 0, 0, origin, 1);
  agent->UpdateRepresentedRoute(MakeRoutable(-1.0).GetPointer());
  agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(30.0, 40.0).GetPointer());
  ASSERT_EQ(state.OriginSet(), 1);
  ASSERT_EQ(state.OriginOnHorizontalSegment(), 1);
  QORAgentSnapshot const before = QORTakeSnapshot(*agent);
  QORHandle<QORPolylinePreviewWrapper> old(state.Preview());
  ASSERT_EQ(old->GetNumberOfPoints(), 2);

  EXPECT_S_OK(agent->ResetAgent());

  ASSERT_NE(state.Preview(), nullptr);
  EXPECT_NE(state.Preview(), old.GetPointer());
  EXPECT_EQ(old->GetVisibility(), 0);
  EXPECT_EQ(state.Preview()->MyType(), 2);
  EXPECT_EQ(state.Preview()->GetNumberOfPoints(), 0);
  EXPECT_EQ(state.Preview()->GetStraightRouteMode(), 1);
  // Every field but the preview, as the invariants read them.
  std::vector<std::string> changed;
  QORCheckAgentInvariants(QORAgentOperation::ResetAgent, before, before, QORTakeSnapshot(*agent), changed);
  EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
}

// Losing the preview is reported once; from then on there is nothing to
// reset, which is no failure.
TEST_F(LinkAgentLifecycleTest, ResetAgentWhoseNewPreviewIsRefusedReportsTheLossAndLeavesNoPreview) {
  QORLinkAgent_var agent = MakeAgent();
  QORSimFaults::FailCall(kPreviewAllocation, 1);
  EXPECT_STATUS(agent->ResetAgent(), E_OUTOFMEMORY);
  EXPECT_EQ(Probe(*agent).Preview(), nullptr);
  EXPECT_S_OK(agent->ResetAgent());
}

// The options are taken as given, with no test or limit: the preview's
// straight-route mode is the caller's value, however large, and a height-snap
// threshold far beyond any drawing still counts, as a negative one never does.
TEST_F(LinkAgentLifecycleTest, SetStraightRouteModeTakesEveryOptionAsGiven) {
  QORLinkAgent_var agent = MakeAgent();
  agent->SetOrigin(0.0f, 0.0f, 1, 0, NULL_var, 1);
  agent->SetStraightRouteMode(7, 0, 0, 1, QORRFLPLMLinkAgentObject::SnapByDistance, 1e300, -1.0);
  EXPECT_EQ(Probe(*agent).Preview()->GetStraightRouteMode(), 7);

  QORHandle<QORCommand> const command = MakeCommand();
  agent->DecodeNotification(command.GetPointer(), MakeIndicationNotification(50.0, 1e6).GetPointer());
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(50.0, 0.0));
  agent->DecodeNotification(command.GetPointer(), MakeIndicationNotification(50.0, -0.5).GetPointer());
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(50.0, -0.5));
}

TEST_F(LinkAgentLifecycleTest, ModifyLastPointOfRubberBandMovesOnlyThePreview) {
  QORLinkAgent_var agent = MakeAgent();
  QORPolylinePreviewWrapper& preview = *Probe(*agent).Preview();
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(0.0, 0.0));
  preview.AddPoint(QORMathPoint2D(0.0, 0.0), DirectionDown);
  preview.AddPoint(QORMathPoint2D(5.0, 5.0), DirectionLeft);

  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(40.0, 30.0));

  EXPECT_EQ(PreviewPoints(preview), (std::vector<QORPreviewPoint>{{0, 0, DirectionDown}, {40, 30, DirectionNone}}));
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(0.0, 0.0));
  EXPECT_EQ(Probe(*agent).CurrentPoint(), QORMathPoint2D(0.0, 0.0));
}

// The moving end takes the direction the last event gave the target, not
// the origin's.
TEST_F(LinkAgentLifecycleTest, ModifyLastPointOfRubberBandTakesTheTargetSideOfTheLastEvent) {
  QORLinkAgent_var agent = MakeAgent();
  agent->SetOrigin(0.0f, 0.0f, 0, 0, NULL_var, 1);
  agent->DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(10.0, 5.0).GetPointer());
  ASSERT_EQ(Probe(*agent).OriginSide(), DirectionRight);
  ASSERT_EQ(Probe(*agent).TargetSide(), DirectionLeft);
  agent->ModifyLastPointOfRubberBand(QORMathPoint2D(40.0, 30.0));
  EXPECT_EQ(PreviewPoints(*Probe(*agent).Preview()).back(), (QORPreviewPoint{40, 30, DirectionLeft}));
  EXPECT_EQ(agent->GetLastPointOfRubberBand(), QORMathPoint2D(10.0, 5.0));
}

TEST_F(LinkAgentLifecycleTest, GetPointsForOrthoModeAppendsThePreviewsPointsInTheActiveView) {
  Host().sheetToView = {2.0, 2.0, 1.0, -1.0};
  QORLinkAgent_var agent = MakeAgent();
  QORPolylinePreviewWrapper& preview = *Probe(*agent).Preview();
  preview.AddPoint(QORMathPoint2D(0.0, 0.0), DirectionRight);
  preview.AddPoint(QORMathPoint2D(10.0, 20.0), DirectionUp);  // one corner: (10, 0)

  QORListValQORMathPoint2D points;
  points.Append(QORMathPoint2D(-1.0, -1.0));
  points.Append(QORMathPoint2D(-2.0, -2.0));
  agent->GetPointsForOrthoMode(points);

  QORMathPoint2D const expected[] = {{-1.0, -1.0}, {-2.0, -2.0}, {1.0, -1.0}, {21.0, -1.0}, {21.0, 39.0}};
  ASSERT_EQ(points.Size(), 5);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(points[i], expected[i - 1]);
  }
}

TEST_F(LinkAgentLifecycleTest, UpdateRepresentedRouteHoldsTheRouteAndANullRouteClearsIt) {
  QORLinkAgent_var agent = MakeAgent();
  QORBaseUnknown_var route = QORMake<QORBaseUnknown>();
  EXPECT_S_OK(agent->UpdateRepresentedRoute(route.GetPointer()));
  EXPECT_TRUE(Probe(*agent).RepresentedRoute() == route);
  EXPECT_S_OK(agent->UpdateRepresentedRoute(nullptr));
  EXPECT_TRUE(!Probe(*agent).RepresentedRoute());
}

TEST_F(LinkAgentLifecycleTest, ClassIdentityRegistersOnceInTheLibrary) {
  QORLinkAgent_var agent = MakeAgent();
  EXPECT_STREQ(agent->IsA(), "QORRFLPLMLinkAgentObject");
  EXPECT_STREQ(QORRFLPLMLinkAgentObject::ClassName(), "QORRFLPLMLinkAgentObject");
  EXPECT_EQ(agent->IsAKindOf("QORRFLPLMLinkAgentObject"), 1);
  EXPECT_EQ(agent->IsAKindOf("QORPathElementAgent"), 1);
  EXPECT_EQ(agent->IsAKindOf("QORCommand"), 0);
  EXPECT_EQ(QORRFLPLMLinkAgentObject::CreateItself(), nullptr);
  EXPECT_EQ(QORRFLPLMLinkAgentObject::ClassId(), QORMakeGuid("QORRFLPLMLinkAgentObject"));

  QORMetaClass* meta = QORRFLPLMLinkAgentObject::MetaObject();
  EXPECT_EQ(meta, agent->GetMetaObject());
  EXPECT_EQ(meta, Probe::RegisteredMetaObject());
  EXPECT_EQ(meta->Kind(), 1);
  EXPECT_EQ(meta->BaseClass(), QORPathElementAgent::MetaObject());
  EXPECT_STREQ(meta->Extension(), "QORNull");
  EXPECT_STREQ(meta->LibraryName(), "Tolvarin");
  EXPECT_EQ(meta->InstanceSize(), sizeof(QORRFLPLMLinkAgentObject));
  EXPECT_EQ(QORSimLedger::MetaObjectRetrievals("QORRFLPLMLinkAgentObject"), 1);
}

}  // namespace
