// The context and the owner of a diagram view, on scenes of the simulated
// diagram editors: a view presenting a component that is connected to
// references, one of which the view belongs to.
#include <gtest/gtest.h>

#include "QORRFLDifViewServices.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimViews.h"

namespace {

// These tests build small graphs of view, presented object, component and connected references,
// and check what GetViewContext and GetViewOwner make of them. The context is the component
// reached through the presented object; the owner is the connected reference of that component to
// which the view is linked. Results are compared by Identity(), so an equal but different object
// would not pass. Where a call must fail, its output starts as `_before` and must still hold it
// afterwards, which tells an untouched output from one set to null.
QORHandle<QORSimPresentedObject> Presenting(QORBaseUnknown_var const& component) {
  QORHandle<QORSimPresentedObject> presented = QORMake<QORSimPresentedObject>();
  presented->component = component;
  return presented;
}

// A view presenting `context`, which is connected to `other` and then to
// `owner`, the reference the view belongs to.
struct OwnedView {
  QORHandle<QORSimPLMReference> context = QORMake<QORSimPLMReference>();
  QORHandle<QORSimPLMReference> owner = QORMake<QORSimPLMReference>();
  QORHandle<QORSimPLMReference> other = QORMake<QORSimPLMReference>();
  // Needs `context`, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  QORHandle<QORSimPresentedObject> presented = Presenting(context);
  QORHandle<QORSimDifView> view = QORMake<QORSimDifView>();

  OwnedView() {
    // `other` stands first on purpose: a lookup that took the first connected reference without
    // asking for the link would give the wrong owner.
    context->connectedReferences = {other, owner};
    view->presented = presented;
    view->linkedReference = owner;
  }
};

class ViewServicesTest : public QORHostTest {
 protected:
  // What an output holds before the call; a failing call must leave it.
  QORHandle<QORSimPLMReference> _before = QORMake<QORSimPLMReference>();
};

TEST_F(ViewServicesTest, ContextIsThePresentedComponent) {
  OwnedView scene;
  QORBaseUnknown_var context = _before;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewContext(scene.view, context));
  EXPECT_EQ(context.Identity(), scene.context.Identity());
}

TEST_F(ViewServicesTest, ContextOfAnyElementThatPresentsAComponentViewOrNot) {
  QORHandle<QORSimPLMReference> component = QORMake<QORSimPLMReference>();
  // A presentation is not a view, and GetViewOwner refuses one in the cases further down. The
  // context needs no more than a presented component.
  QORHandle<QORSimDifPresentation> presentation = QORMake<QORSimDifPresentation>();
  presentation->presented = Presenting(component);
  QORBaseUnknown_var context;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewContext(presentation, context));
  EXPECT_EQ(context.Identity(), component.Identity());
}

TEST_F(ViewServicesTest, PresentedObjectWithoutAComponentGivesANullContext) {
  QORHandle<QORSimDifView> view = QORMake<QORSimDifView>();
  // The presented object is there and only its component is null. That counts as an answer,
  // whereas a view with no presented object at all fails.
  view->presented = Presenting(nullptr);
  // Starts non-null, so that the null found afterwards must have been written by the call.
  QORBaseUnknown_var context = _before;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewContext(view, context));
  EXPECT_TRUE(!context);
}

TEST_F(ViewServicesTest, NoContextFailsAndLeavesTheOutput) {
  QORHandle<QORSimDifView> presentsNothing = QORMake<QORSimDifView>();
  QORHandle<QORSimDifViewInstance> instance = QORMake<QORSimDifViewInstance>();
  instance->view = OwnedView().view;  // its view presents, the instance does not
  struct Case {
    char const* what;
    QORBaseUnknown_var view;
  } const cases[] = {
      {"null handle", nullptr},
      {"view presenting nothing", presentsNothing},
      {"view instance without access", instance},
      {"plain object", _before},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORBaseUnknown_var context = _before;
    EXPECT_E_FAIL(QORRFLDifViewServices::GetViewContext(c.view, context));
    EXPECT_EQ(context.Identity(), _before.Identity());
  }
}

TEST_F(ViewServicesTest, FailingStatusesOfThePresentedLookupsDoNotMatter) {
  OwnedView scene;
  // Only the statuses fail; the objects of the scene stay in place. Both services must therefore
  // go by the object they get, not by the status that comes with it.
  scene.view->presentedStatus = E_FAIL;
  scene.presented->componentStatus = E_FAIL;
  QORBaseUnknown_var context;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewContext(scene.view, context));
  EXPECT_EQ(context.Identity(), scene.context.Identity());
  QORBaseUnknown_var owner;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewOwner(scene.view, owner));
  EXPECT_EQ(owner.Identity(), scene.owner.Identity());
}

TEST_F(ViewServicesTest, OwnerIsTheConnectedReferenceTheViewIsLinkedTo) {
  OwnedView scene;
  QORBaseUnknown_var owner = _before;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewOwner(scene.view, owner));
  EXPECT_EQ(owner.Identity(), scene.owner.Identity());
}

TEST_F(ViewServicesTest, OwnerOfAViewInstanceIsThatOfItsView) {
  OwnedView scene;
  QORHandle<QORSimDifViewInstance> instance = QORMake<QORSimDifViewInstance>();
  // The instance presents nothing itself, so the owner has to be found through the view it holds.
  // GetViewContext does not take that step and fails on such an instance.
  instance->view = scene.view;
  QORBaseUnknown_var owner;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewOwner(instance, owner));
  EXPECT_EQ(owner.Identity(), scene.owner.Identity());
}

TEST_F(ViewServicesTest, ViewThatIsAlsoAnInstanceUsesTheViewItInstantiates) {
  // Each scene makes its own references, so the identity of the owner tells which of the two views
  // was used.
  OwnedView nested;
  OwnedView outer;  // fully owned in its own right, but only as a view
  outer.view->isInstance = true;
  outer.view->instanceOf = nested.view;
  QORBaseUnknown_var owner;
  EXPECT_S_OK(QORRFLDifViewServices::GetViewOwner(outer.view, owner));
  EXPECT_EQ(owner.Identity(), nested.owner.Identity());
}

TEST_F(ViewServicesTest, NoOwnerFailsAndLeavesTheOutput) {
  // This view keeps its own component and linked reference, so the failure shows that an instance
  // without a view does not fall back on itself.
  OwnedView instantiatesNothing;
  instantiatesNothing.view->isInstance = true;
  OwnedView unlinked;
  unlinked.view->linkedReference = nullptr;
  OwnedView linkedElsewhere;
  // A new reference, not among the `{other, owner}` that the component is connected to. A link
  // alone makes no owner.
  linkedElsewhere.view->linkedReference = QORMake<QORSimPLMReference>();
  OwnedView withoutComponent;
  withoutComponent.view->presented = Presenting(nullptr);
  OwnedView presentingNothing;
  presentingNothing.view->presented = nullptr;
  QORHandle<QORSimDifViewInstance> emptyInstance = QORMake<QORSimDifViewInstance>();
  OwnedView owned;
  QORHandle<QORSimDifPresentation> notAView = QORMake<QORSimDifPresentation>();
  // Shares a presented object that leads to a component with an owner among its references, so the
  // only thing wanting is a view.
  notAView->presented = owned.presented;
  struct Case {
    char const* what;
    QORBaseUnknown_var view;
  } const cases[] = {
      {"null handle", nullptr},
      {"neither view nor view instance", notAView},
      {"view instance without a view", emptyInstance},
      {"view that is an instance without a view", instantiatesNothing.view},
      {"view presenting nothing", presentingNothing.view},
      {"presented object without a component", withoutComponent.view},
      {"view linked to no reference", unlinked.view},
      {"view linked to a reference that is not connected", linkedElsewhere.view},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QORBaseUnknown_var owner = _before;
    EXPECT_E_FAIL(QORRFLDifViewServices::GetViewOwner(c.view, owner));
    EXPECT_EQ(owner.Identity(), _before.Identity());
  }
}

TEST_F(ViewServicesTest, FailingStatusesOfTheHostServicesDoNotChangeTheOwner) {
  for (char const* service : {"GetAllConnectedReferences", "CheckViewForLinkedRef"}) {
    SCOPED_TRACE(service);
    // Drops the fault of the previous turn, so that one service at a time answers a failure.
    QORSimFaults::Reset();
    // The host does its work and still answers a failure.
    QORSimFaults::AnswerCall(service, 1, QORSimFaults::Mode::FromThenOn, E_FAIL);
    OwnedView linked;
    QORBaseUnknown_var owner;
    // In the second turn each link check answers E_FAIL, for `other` as for `owner`, so the status
    // cannot tell them apart and the owner must come from what the check reports besides.
    EXPECT_S_OK(QORRFLDifViewServices::GetViewOwner(linked.view, owner));
    EXPECT_EQ(owner.Identity(), linked.owner.Identity());

    // The counterpart under the same fault: ignoring the status must not turn an unlinked view
    // into an owned one.
    OwnedView unlinked;
    unlinked.view->linkedReference = nullptr;
    QORBaseUnknown_var untouched = _before;
    EXPECT_E_FAIL(QORRFLDifViewServices::GetViewOwner(unlinked.view, untouched));
    EXPECT_EQ(untouched.Identity(), _before.Identity());
  }
}

}  // namespace
