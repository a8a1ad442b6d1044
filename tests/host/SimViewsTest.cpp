// The simulated diagram views and the host services about them: what a view
// presents, which references an object is connected to, and which of them a
// view is linked to.
#include <gtest/gtest.h>

#include "QORPLMEditorServices.h"
#include "QORSchematic2DViewServices.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimViews.h"

namespace {

using SimViewsTest = QORHostTest;

TEST_F(SimViewsTest, PresentedObjectGivesItsComponentByClassIdWithOneReference) {
  QORHandle<QORSimPresentedObject> presented = QORMake<QORSimPresentedObject>();
  // Any non-null start value will do: the null found after the failing call then proves that the
  // call cleared it.
  void* out = &presented;
  EXPECT_E_FAIL(presented->GetComponent(&out, CLSID_QORBaseUnknown));
  EXPECT_EQ(out, nullptr);

  QORHandle<QORSimDifView> component = QORMake<QORSimDifView>();
  presented->component = component;
  EXPECT_S_OK(presented->GetComponent(&out, CLSID_QORBaseUnknown));
  // The call hands over one reference with the raw pointer. Adopting takes that reference over
  // instead of adding a second, so the handle's release balances it.
  QORBaseUnknown_var const adopted = QORAdopt(static_cast<QORBaseUnknown*>(out));
  EXPECT_EQ(adopted.Identity(), component.Identity());
  // The pointer still holds the component from the call before, so a refused id must overwrite it
  // with null.
  EXPECT_STATUS(presented->GetComponent(&out, IID_QORIDifViewInstance), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SimViewsTest, AViewIsAViewInstanceOnlyWhenSaidSo) {
  QORHandle<QORSimDifView> view = QORMake<QORSimDifView>();
  QORBaseUnknown_var const object = view;  // casts from it ask the object
  EXPECT_TRUE(!QORIDifViewInstance_var(object));
  view->isInstance = true;
  EXPECT_FALSE(!QORIDifViewInstance_var(object));
}

// The object reaches the far reference in two ways: directly, and through the near one. The test
// shows that being in one list does not keep it out of the other.
TEST_F(SimViewsTest, ConnectedReferencesAreAppendedDirectOnesFirstThenOneStepFurther) {
  QORHandle<QORSimPLMReference> far = QORMake<QORSimPLMReference>();
  QORHandle<QORSimPLMReference> near = QORMake<QORSimPLMReference>();
  near->connectedReferences = {far};
  QORHandle<QORSimPLMReference> object = QORMake<QORSimPLMReference>();
  object->connectedReferences = {near, far};
  QORBaseUnknown_var objectHandle = object;
  QORListValQORBaseUnknown_var references;
  QORListValQORBaseUnknown_var farReferences;
  // An entry put in beforehand shows that the call appends: the size of 3 below is this one plus
  // near and far, which land at positions 2 and 3, counted from 1.
  references.Append(object);
  EXPECT_S_OK(QORPLMEditorServices::GetAllConnectedReferences(objectHandle, references, farReferences));
  ASSERT_EQ(references.Size(), 3);
  EXPECT_EQ(references[2].Identity(), near.Identity());
  EXPECT_EQ(references[3].Identity(), far.Identity());
  ASSERT_EQ(farReferences.Size(), 1);
  EXPECT_EQ(farReferences[1].Identity(), far.Identity());

  // The two kinds of fault differ in when they act. This one lets the call do its work and then
  // replaces the status, so a caller meets filled lists together with a failure; FailCall further
  // down stops the call before it touches them.
  QORSimFaults::AnswerCall("GetAllConnectedReferences", 1, QORSimFaults::Mode::Once, E_FAIL);
  QORListValQORBaseUnknown_var again;
  EXPECT_E_FAIL(QORPLMEditorServices::GetAllConnectedReferences(objectHandle, again, farReferences));
  EXPECT_EQ(again.Size(), 2) << "an answered failure after the work fills the lists";
  QORSimFaults::FailCall("GetAllConnectedReferences", 1);
  QORListValQORBaseUnknown_var none;
  EXPECT_E_FAIL(QORPLMEditorServices::GetAllConnectedReferences(objectHandle, none, farReferences));
  EXPECT_EQ(none.Size(), 0) << "a failure leaves the lists";
}

TEST_F(SimViewsTest, CheckViewForLinkedRefFindsTheReferenceOfTheListTheViewBelongsTo) {
  QORHandle<QORSimPLMReference> owner = QORMake<QORSimPLMReference>();
  QORHandle<QORSimDifView> view = QORMake<QORSimDifView>();
  view->linkedReference = owner;
  QORListValQORBaseUnknown_var references;
  // An unrelated reference, so that the search has something to reject.
  references.Append(QORMake<QORSimPLMReference>());
  QORBaseUnknown_var result;
  EXPECT_S_OK(QORSchematic2DViewServices::CheckViewForLinkedRef(view, references, result));
  // Not finding the owner is a success with a null result. Callers have to test the handle as well
  // as the status.
  EXPECT_TRUE(!result) << "the owner is not in the list";

  // The owner goes in second, so finding it takes a search past the first entry.
  references.Append(owner);
  EXPECT_S_OK(QORSchematic2DViewServices::CheckViewForLinkedRef(view, references, result));
  EXPECT_EQ(result.Identity(), owner.Identity());
  EXPECT_STATUS(QORSchematic2DViewServices::CheckViewForLinkedRef(nullptr, references, result), E_INVALIDARG);
}

}  // namespace
