// The component contract, class by class: every simulated host class and the
// link agent answers QueryInterface for each interface it offers with a
// pointer whose QORBaseUnknown is the object's own, reaches every other
// offered interface from there, leaves the out pointer null for an interface
// it refuses (and when the host refuses the call), and gives back exactly the
// references it handed out.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "QORAgentScenes.h"
#include "QOREvents.h"
#include "QORLinkScenes.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimMetadata.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimViews.h"
#include "qorsim/QORSimWindows.h"

namespace {

// A run-time record of an interface type, so that a table can list interfaces of different types
// side by side and the tests can loop over them.
struct Interface {
  char const* name;
  QORGuid iid;
  // The object's QORBaseUnknown behind an interface pointer that
  // QueryInterface gave for this interface.
  QORBaseUnknown* (*identity)(void* out);
};

// Builds the record for T. The lambda captures nothing and so converts to a plain function
// pointer. It casts the void pointer to T first, because QueryInterface gave a T address, and only
// then to QORBaseUnknown; a direct cast from void would skip the pointer adjustment that the
// virtual base needs.
template <class T>
Interface Offers() {
  return {T::InterfaceName(), T::InterfaceId(),
          [](void* out) { return static_cast<QORBaseUnknown*>(static_cast<T*>(out)); }};
}

// One row of the table: how to make an object, and what it must grant and refuse. The same class
// can have several rows when its flags change what it offers.
struct ContractCase {
  char const* name;
  // Called afresh by each test, so no test sees an object that another has used. The returned
  // handle owns the object.
  std::function<QORBaseUnknown_var()> make;
  std::vector<Interface> offered;  // besides QORBaseUnknown, which everything offers
  std::vector<Interface> refused;  // besides an id that names no interface at all
};

// GoogleTest finds this function by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(ContractCase const& c, std::ostream* out) { *out << c.name; }

// The object is born with one reference and the handle takes that one over, so no Release follows
// the new. The cast to QORBaseUnknown comes first because the table deals in base handles.
template <class T>
QORBaseUnknown_var Make() {
  return QORAdopt(static_cast<QORBaseUnknown*>(new T));
}

// Like Make, but runs setup on the object before anyone can query it, so the flags are settled by
// the first QueryInterface. T has to be named by the caller, while Setup is deduced from the
// lambda. The returned function keeps its own copy of setup and can be called repeatedly.
template <class T, class Setup>
std::function<QORBaseUnknown_var()> MakeWith(Setup setup) {
  return [setup] {
    T* object = new T;
    setup(*object);
    return QORAdopt(static_cast<QORBaseUnknown*>(object));
  };
}

// Reads the count through the public interface alone. AddRef returns the count with the extra
// reference included, so with a single handle it gives 2, Release takes it back to 1, and the
// result is 2 - 1 = 1. The object must be alive when this is called.
unsigned long References(QORBaseUnknown* object) {
  unsigned long const count = object->AddRef();
  object->Release();
  return count - 1;
}

// No row of the table offers this interface, so its id and its name have to be refused by all the
// objects.
class IContractNoSuchInterface : public virtual QORBaseUnknown {
  QOR_INTERFACE(IContractNoSuchInterface)
};

// Sentinel for an out pointer, so that "left null" is seen to be written.
char g_untouched = 0;
void* const kUntouched = &g_untouched;

// Building the table creates no host object, since each row just stores a function that will. The
// table is a static inside the function, so it is built on first use and the reference returned
// stays valid.
std::vector<ContractCase> const& Cases() {
  static std::vector<ContractCase> const cases = {
      // Plain host classes: QORBaseUnknown only.
      {"QORBaseUnknown", Make<QORBaseUnknown>, {}, {Offers<QORISch2DPort>()}},
      {"QORNotification", Make<QORNotification>, {}, {Offers<QORCommand>()}},
      {"QORCommand", Make<QORCommand>, {}, {Offers<QORNotification>()}},
      {"QORPathElement", Make<QORPathElement>, {}, {Offers<QORDialogAgent>()}},
      {"QOR2DIndication",
       [] { return QORBaseUnknown_var(QORMake<QOR2DIndication>(QORMathPoint2D(1, 2))); },
       {},
       {Offers<QORMouseEvent>()}},
      {"QORGraphicElementIntersection",
       [] { return QORBaseUnknown_var(QORMake<QORGraphicElementIntersection>(QORMathPoint(1, 2, 3))); },
       {},
       {Offers<QOR2DIndication>()}},
      {"QORMouseEvent",
       [] {
         return QORBaseUnknown_var(QORMake<QORMouseEvent>(QORMathPoint2Df{1, 2}));
       },
       {},
       {Offers<QORGraphicElementIntersection>()}},
      {"QORPolylinePreviewWrapper",
       [] { return QORBaseUnknown_var(QORMake<QORPolylinePreviewWrapper>(nullptr, 1)); },
       {},
       {Offers<QORAutoRoutePreview>()}},
      {"QORViewer", Make<QORViewer>, {}, {Offers<QORViewObject>()}},
      {"QORViewObject", Make<QORViewObject>, {}, {Offers<QORViewer>()}},
      {"QORAutoRoutePreview", Make<QORAutoRoutePreview>, {}, {Offers<QORPolylinePreviewWrapper>()}},
      {"QORSimGphRepresentation", Make<QORSimGphRepresentation>, {}, {Offers<QORI2DGeoVisu>()}},
      {"QORSimPLMReference", Make<QORSimPLMReference>, {}, {Offers<QORIVrmObject>()}},
      {"QORSimMetaDataFrameModel", Make<QORSimMetaDataFrameModel>, {}, {Offers<QORIVrmParm>()}},
      {"QORDialogAgent",
       [] { return QORBaseUnknown_var(QORMake<QORDialogAgent>("id", "text", 0u)); },
       {},
       {Offers<QORPathElement>()}},
      {"QORFrmWindow", Make<QORFrmWindow>, {}, {Offers<QORISch2DEditorWindow>()}},
      {"QORRFLPLMInstanceOccurrence", Make<QORRFLPLMInstanceOccurrence>, {}, {Offers<AUTIGphObject>()}},
      {"QORRFLPLMPortOccurrence", Make<QORRFLPLMPortOccurrence>, {}, {Offers<AUTIGphNode>()}},
      {"QORPLMMetaDataFrameModel", Make<QORPLMMetaDataFrameModel>, {}, {Offers<QORIVrmObject>()}},
      {"QORPathElementAgent",
       [] { return QORBaseUnknown_var(QORMake<QORPathElementAgent>("id", "text", 0u)); },
       {},
       {Offers<QORISch2DEditorWindow>()}},
      {"QORRFLPLMLinkAgentObject",
       [] { return QORBaseUnknown_var(MakeAgent()); },
       {},
       {Offers<QORIFLEditorWindow>(), Offers<QORISch2DRoute>()}},
      {"QORRFLPLMLinkAgentObject in a schematic window",
       [] {
         // The window has to be current before MakeAgent runs, so that the agent is built with a
         // schematic editor in front. The row above makes the same agent without this step.
         MakeSchematicWindowCurrent();
         return QORBaseUnknown_var(MakeAgent());
       },
       {},
       {Offers<QORISch2DPort>()}},

      // Windows.
      {"QORSimSchematicWindow",
       Make<QORSimSchematicWindow>,
       {Offers<QORFrmWindow>(), Offers<QORISch2DEditorWindow>()},
       {Offers<QORIFLEditorWindow>(), Offers<QORSimSchematicWindow>()}},
      {"QORSimFLEditorWindow",
       Make<QORSimFLEditorWindow>,
       {Offers<QORFrmWindow>(), Offers<QORIFLEditorWindow>()},
       {Offers<QORISch2DEditorWindow>()}},
      {"QORSimOtherWindow",
       Make<QORSimOtherWindow>,
       {Offers<QORFrmWindow>()},
       {Offers<QORISch2DEditorWindow>(), Offers<QORIFLEditorWindow>()}},

      // Schematic scene.
      {"QORSimDifPort", Make<QORSimDifPort>, {Offers<QORIDifPort>()}, {Offers<QORISch2DPort>()}},
      {"QORSimSchPort",
       Make<QORSimSchPort>,
       {Offers<QORISch2DPort>()},
       {Offers<QORIDifPort>(), Offers<QORISch2DComponent>()}},
      {"QORSimDifSymbol", Make<QORSimDifSymbol>, {Offers<QORIDifSymbol>()}, {Offers<QORISch2DComponent>()}},
      {"QORSimSchComponent", Make<QORSimSchComponent>, {Offers<QORISch2DComponent>()}, {Offers<QORIDifSymbol>()}},
      {"QORSimDifRoute",
       Make<QORSimDifRoute>,
       {Offers<QORIDifRoute>(), Offers<QORIDifRouteDescription>()},
       {Offers<QORISch2DRoute>(), Offers<QORSimDifRoute>()}},
      {"QORSimDifRoute without description",
       MakeWith<QORSimDifRoute>([](QORSimDifRoute& r) { r.hasDescription = false; }),
       {Offers<QORIDifRoute>()},
       {Offers<QORIDifRouteDescription>()}},
      {"QORSimSchRoute", Make<QORSimSchRoute>, {Offers<QORISch2DRoute>()}, {Offers<QORIDifRoute>()}},
      {"QORSimSchMultiObject",
       Make<QORSimSchMultiObject>,
       {Offers<QORISch2DPort>(), Offers<QORISch2DComponent>(), Offers<QORISch2DRoute>()},
       {Offers<QORIDifRoute>(), Offers<QORSimSchMultiObject>()}},
      {"QORSimSchMultiObject port and route",
       MakeWith<QORSimSchMultiObject>([](QORSimSchMultiObject& o) { o.offersComponent = false; }),
       {Offers<QORISch2DPort>(), Offers<QORISch2DRoute>()},
       {Offers<QORISch2DComponent>()}},
      {"QORSimSchMultiObject route only",
       MakeWith<QORSimSchMultiObject>([](QORSimSchMultiObject& o) {
         // With port and component switched off, the route is the one interface left. The refused
         // list names exactly the interfaces whose flags were cleared.
         o.offersPort = false;
         o.offersComponent = false;
       }),
       {Offers<QORISch2DRoute>()},
       {Offers<QORISch2DPort>(), Offers<QORISch2DComponent>()}},
      {"QORSimSchMultiObject nothing",
       MakeWith<QORSimSchMultiObject>([](QORSimSchMultiObject& o) {
         // With all three flags off, the object still answers for QORBaseUnknown, which the tests
         // add to each row themselves.
         o.offersPort = false;
         o.offersComponent = false;
         o.offersRoute = false;
       }),
       {},
       {Offers<QORISch2DPort>(), Offers<QORISch2DComponent>(), Offers<QORISch2DRoute>()}},
      {"QORSimRoutable", Make<QORSimRoutable>, {Offers<QORISchRepresentedRoutable>()}, {Offers<QORISch2DRoute>()}},

      // Diagram scene.
      {"QORSimGphObject",
       Make<QORSimGphObject>,
       {Offers<AUTIGphObject>(), Offers<AUTIGphNode>(), Offers<QORI2DGeoVisu>()},
       {Offers<QORSimGphObject>()}},
      {"QORSimGphObject that is no node",
       MakeWith<QORSimGphObject>([](QORSimGphObject& o) { o.isNode = false; }),
       {Offers<AUTIGphObject>(), Offers<QORI2DGeoVisu>()},
       {Offers<AUTIGphNode>()}},
      {"QORSimGphObject not drawn",
       MakeWith<QORSimGphObject>([](QORSimGphObject& o) { o.hasVisu = false; }),
       {Offers<AUTIGphObject>(), Offers<AUTIGphNode>()},
       {Offers<QORI2DGeoVisu>()}},
      {"QORSimGphObject bare",
       MakeWith<QORSimGphObject>([](QORSimGphObject& o) {
         // Neither flag touches AUTIGphObject, so that interface stays on offer when both are
         // cleared.
         o.isNode = false;
         o.hasVisu = false;
       }),
       {Offers<AUTIGphObject>()},
       {Offers<AUTIGphNode>(), Offers<QORI2DGeoVisu>()}},
      {"QORSimInstanceOccurrence",
       Make<QORSimInstanceOccurrence>,
       {Offers<AUTIGphObject>(), Offers<AUTIGphNode>(), Offers<QORI2DGeoVisu>()},
       {Offers<QORSimInstanceOccurrence>(), Offers<QORRFLPLMPortOccurrence>()}},
      {"QORSimPortOccurrence",
       Make<QORSimPortOccurrence>,
       {Offers<AUTIGphObject>(), Offers<AUTIGphNode>(), Offers<QORI2DGeoVisu>()},
       {Offers<QORSimPortOccurrence>(), Offers<QORRFLPLMInstanceOccurrence>()}},

      // Paths.
      {"QORSimGphHandlerSelection",
       Make<QORSimGphHandlerSelection>,
       {Offers<QORIRFLPLMGphHandlerSelection>()},
       {Offers<QORIFLTypeInstance>()}},
      {"QORSimFLTypeInstance",
       Make<QORSimFLTypeInstance>,
       {Offers<QORIFLTypeInstance>()},
       {Offers<QORIRFLPLMGphHandlerSelection>()}},
      {"QORSimFLTypeExpositionInstance",
       Make<QORSimFLTypeExpositionInstance>,
       {Offers<QORIFLTypeExpositionInstance>()},
       {Offers<QORIFLTypeInstance>()}},

      // Views.
      {"QORSimDifView",
       Make<QORSimDifView>,
       {Offers<QORIDifView>(), Offers<QORIDifPresentedComponentAccess>()},
       {Offers<QORIDifViewInstance>(), Offers<QORIDifPresentedObject>()}},
      {"QORSimDifView that is an instance",
       MakeWith<QORSimDifView>([](QORSimDifView& v) { v.isInstance = true; }),
       {Offers<QORIDifView>(), Offers<QORIDifViewInstance>(), Offers<QORIDifPresentedComponentAccess>()},
       {}},
      {"QORSimDifViewInstance",
       Make<QORSimDifViewInstance>,
       {Offers<QORIDifViewInstance>()},
       {Offers<QORIDifView>(), Offers<QORIDifPresentedComponentAccess>()}},
      {"QORSimDifPresentation",
       Make<QORSimDifPresentation>,
       {Offers<QORIDifPresentedComponentAccess>()},
       {Offers<QORIDifView>()}},
      {"QORSimPresentedObject",
       Make<QORSimPresentedObject>,
       {Offers<QORIDifPresentedObject>()},
       {Offers<QORIDifPresentedComponentAccess>()}},

      // Metadata frame.
      {"QORSimVrmParm", Make<QORSimVrmParm>, {Offers<QORIVrmParm>(), Offers<QORIValue>()}, {Offers<QORIVrmObject>()}},
      {"QORSimVrmParm without value",
       MakeWith<QORSimVrmParm>([](QORSimVrmParm& p) { p.hasValue = false; }),
       {Offers<QORIVrmParm>()},
       {Offers<QORIValue>()}},
      {"QORSimVrmObject", Make<QORSimVrmObject>, {Offers<QORIVrmObject>()}, {Offers<QORIVrmParm>()}},
  };
  return cases;
}

// Runs once for each row of the table. The two helpers add the interface that each object must
// grant and the one that each must refuse, so no row has to repeat them.
class ContractTest : public QORHostTestWithParam<ContractCase> {
 protected:
  // QORBaseUnknown comes first, so the loops make at least one round even for the plain host
  // classes whose own list is empty.
  std::vector<Interface> Offered() const {
    std::vector<Interface> all{Offers<QORBaseUnknown>()};
    for (Interface const& i : GetParam().offered) all.push_back(i);
    return all;
  }
  // The unknown interface comes first, so a row with an empty refused list is still tested for a
  // refusal.
  std::vector<Interface> Refused() const {
    std::vector<Interface> all{Offers<IContractNoSuchInterface>()};
    for (Interface const& i : GetParam().refused) all.push_back(i);
    return all;
  }
};

// Checks the offered interfaces in pairs: from each one, each of them must be reachable, itself
// included. For QORSimDifRoute that is two interfaces and QORBaseUnknown, so three outer rounds of
// three inner queries each. Reference counts are compared after each outer query and again once
// its reference is given back.
TEST_P(ContractTest, EveryOfferedInterfaceLeadsBackToTheSameIdentity) {
  QORBaseUnknown_var const object = GetParam().make();
  // A borrowed pointer: the handle above keeps the object alive for the whole test.
  QORBaseUnknown* const identity = object.GetPointer();
  ASSERT_NE(identity, nullptr);
  // The count at the start is measured rather than taken to be 1, so the checks hold even for an
  // object that something else also refers to.
  unsigned long const references = References(identity);
  std::vector<Interface> const offered = Offered();
  for (Interface const& first : offered) {
    SCOPED_TRACE(first.name);
    void* out = kUntouched;
    ASSERT_EQ(identity->QueryInterface(first.iid, &out), S_OK);
    ASSERT_NE(out, nullptr);
    QORBaseUnknown* const through = first.identity(out);
    EXPECT_EQ(through, identity);
    // A granted query takes exactly one reference, which is held until the Release at the end of
    // the round.
    EXPECT_EQ(References(identity), references + 1);
    for (Interface const& second : offered) {
      SCOPED_TRACE(second.name);
      void* again = kUntouched;
      ASSERT_EQ(through->QueryInterface(second.iid, &again), S_OK);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(second.identity(again), identity);
      // Each inner reference goes back at once, so the count stays one above the start throughout
      // the inner loop.
      second.identity(again)->Release();
    }
    void* byName = kUntouched;
    EXPECT_EQ(through->QueryInterface(first.name, &byName), S_OK);
    // Asking by name and asking by id must give the very same address.
    EXPECT_EQ(byName, out);
    // The EXPECT above lets the test go on after a failure, so the pointer may still be null or
    // the sentinel here. Neither points to an object that could be released.
    if (byName != nullptr && byName != kUntouched) first.identity(byName)->Release();
    // Pays back the query that opened this round. It can go through this pointer because it is the
    // object's own QORBaseUnknown.
    through->Release();
    EXPECT_EQ(References(identity), references);
  }
}

TEST_P(ContractTest, RefusedInterfaceLeavesTheOutPointerNullAndTakesNoReference) {
  QORBaseUnknown_var const object = GetParam().make();
  QORBaseUnknown* const identity = object.GetPointer();
  unsigned long const references = References(identity);
  for (Interface const& refused : Refused()) {
    SCOPED_TRACE(refused.name);
    void* out = kUntouched;
    EXPECT_EQ(identity->QueryInterface(refused.iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The refusal by id has just set the pointer to null. Without this reset, the check on the
    // refusal by name would pass even if that call wrote nothing.
    out = kUntouched;
    EXPECT_EQ(identity->QueryInterface(refused.name, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // A reference taken by a refused query could never be given back, since the caller receives no
    // pointer to release.
    EXPECT_EQ(References(identity), references);
  }
  // QORBaseUnknown is offered by all the objects, so the error comes from the null out pointer and
  // not from the interface. The count below must not move either.
  EXPECT_EQ(identity->QueryInterface(IID_QORBaseUnknown, nullptr), E_INVALIDARG);
  EXPECT_EQ(References(identity), references);
}

// An interface that is on offer can still be refused when the host makes the call fail. The
// failure has its own code, E_FAIL, as against E_NOINTERFACE for an interface that the object does
// not have.
TEST_P(ContractTest, CallRefusedByTheHostLeavesTheOutPointerNull) {
  QORBaseUnknown_var const object = GetParam().make();
  QORBaseUnknown* const identity = object.GetPointer();
  unsigned long const references = References(identity);
  for (Interface const& offered : Offered()) {
    SCOPED_TRACE(offered.name);
    // Of the next three queries, the first succeeds, the second fails and the third succeeds
    // again.
    QORSimFaults::FailCall("QueryInterface", 2, QORSimFaults::Mode::Once);
    void* out = kUntouched;
    ASSERT_EQ(identity->QueryInterface(offered.iid, &out), S_OK);
    // The granted query took a reference, which has to go back before the counts are compared.
    offered.identity(out)->Release();
    out = kUntouched;
    EXPECT_EQ(identity->QueryInterface(offered.iid, &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(References(identity), references);
    ASSERT_EQ(identity->QueryInterface(offered.iid, &out), S_OK) << "a fault armed once fails once";
    offered.identity(out)->Release();

    // In this mode the fault does not wear off: the first query fails and so do the ones after it.
    QORSimFaults::FailCall("QueryInterface", 1, QORSimFaults::Mode::FromThenOn);
    for (int call = 0; call < 3; ++call) {
      out = kUntouched;
      EXPECT_EQ(identity->QueryInterface(offered.iid, &out), E_FAIL);
      EXPECT_EQ(out, nullptr);
    }
    // The fault has to be lifted before the next round, whose first query is expected to succeed.
    // References works even while the fault is on, as it calls just AddRef and Release.
    QORSimFaults::Reset();
    EXPECT_EQ(References(identity), references);
  }
}

// GoogleTest accepts letters, digits and underscores in a test name, so other characters are
// dropped: "QORSimGphObject not drawn" becomes "QORSimGphObjectnotdrawn". The results must be
// unique, so two rows whose names differ in spaces alone would clash.
std::string CaseName(::testing::TestParamInfo<ContractCase> const& info) {
  std::string name;
  for (char const* c = info.param.name; *c != '\0'; ++c) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
  }
  return name;
}

// Each row is run through each of the three tests above, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(EveryClass, ContractTest, ::testing::ValuesIn(Cases()), CaseName);

// Handles follow the host's refusal: a typed handle built while the host
// refuses QueryInterface is null, and calling through it raises the host's
// error rather than touching the object.
class HandleUnderRefusalTest : public QORHostTest {};

TEST_F(HandleUnderRefusalTest, TypedHandleIsNullWhileTheHostRefuses) {
  // The handle is of the base type, so the typed handles below have to query the object for their
  // interface.
  QORBaseUnknown_var const route = Make<QORSimDifRoute>();
  // Armed after the object is made, so that the fault meets the query of the next handle.
  QORSimFaults::FailCall("QueryInterface", 1, QORSimFaults::Mode::Once);
  QORIDifRoute_var refused(route);
  EXPECT_TRUE(!refused);
  EXPECT_THROW(refused->GetNumberOfPoints(), QORHostError);
  QORIDifRoute_var granted(route);
  EXPECT_FALSE(!granted);
  // The refused query counts as well as the granted one, while the throwing call in between adds
  // none.
  EXPECT_EQ(QORSimFaults::CallCount("QueryInterface"), 2);
}

}  // namespace
