// The simulated metadata frame: the frame model's lists and lookup, knowledge
// parameters, and SetAttributes writing them back.
#include <gtest/gtest.h>

#include "QORPLMEditorServices.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimMetadata.h"
#include "qorsim/QORSimScenes.h"

namespace {

// Sets up parameters and frames by hand, then checks what the simulated host answers for them. The
// tests fill a frame's maps directly and read them back through its lookup, so the parameter held
// for a name and the status reported for it can be set apart from each other. The last test goes
// the other way: it writes parameters through the editor services into an object's attributes and
// reads the names from the journal, which is enabled before the write it has to show.
QORHandle<QORSimVrmParm> Parm(char const* name, char const* text) {
  QORHandle<QORSimVrmParm> parm = QORMake<QORSimVrmParm>();
  parm->name = name;
  parm->text = text;
  return parm;
}

using SimMetadataTest = QORHostTest;

TEST_F(SimMetadataTest, TheBaseFrameModelIsAnEmptyFrame) {
  QORHandle<QORPLMMetaDataFrameModel> frame = QORMake<QORPLMMetaDataFrameModel>();
  QORListValQORString names;
  EXPECT_S_OK(frame->GetListOfAttributes(names));
  EXPECT_S_OK(frame->GetListOfModifiedAttributes(names));
  EXPECT_EQ(names.Size(), 0);
  QORIVrmParm_var parm;
  EXPECT_E_FAIL(frame->GetParameter("Title", parm));
  EXPECT_EQ(QORMake<QORSimMetaDataFrameModel>()->IsAKindOf("QORPLMMetaDataFrameModel"), 1);
}

TEST_F(SimMetadataTest, LookupFillsFromTheParametersAndReportsTheStatusSetForTheName) {
  QORHandle<QORSimMetaDataFrameModel> frame = QORMake<QORSimMetaDataFrameModel>();
  QORHandle<QORSimVrmParm> title = Parm("Title", "Pump");
  frame->parameters["Title"] = title;
  QORIVrmParm_var parm;
  EXPECT_E_FAIL(frame->GetParameter("Missing", parm));
  EXPECT_TRUE(!parm);
  EXPECT_S_OK(frame->GetParameter("Title", parm));
  EXPECT_EQ(parm.Identity(), title.Identity());
  // A status set for a name changes what the lookup returns, not what it fills in: a caller that
  // tests the handle alone would accept a refused parameter.
  frame->lookupStatuses["Title"] = E_INVALIDARG;
  // Cleared first, so that the identity check below proves this second lookup filled the handle
  // again.
  parm = nullptr;
  EXPECT_STATUS(frame->GetParameter("Title", parm), E_INVALIDARG);
  EXPECT_EQ(parm.Identity(), title.Identity());
}

TEST_F(SimMetadataTest, AParameterWithoutValueRefusesQORIValue) {
  QORHandle<QORSimVrmParm> parm = Parm("Title", "Pump");
  QORIVrmParm_var const asParameter = parm;  // casts from it ask the object
  ASSERT_FALSE(!QORIValue_var(asParameter));
  EXPECT_EQ(QORIValue_var(asParameter)->Show().ConvertToUTF8(), "Pump");
  // The flag is read at the time of the cast: the same object gave the interface two lines
  // earlier.
  parm->hasValue = false;
  EXPECT_TRUE(!QORIValue_var(asParameter));
}

TEST_F(SimMetadataTest, SetAttributesWritesEachValueByNameAndJournalsTheNames) {
  QORSimJournal::Enable(true);
  QORHandle<QORSimVrmObject> object = QORMake<QORSimVrmObject>();
  QORListValQORIVrmParm_var parameters;
  parameters.Append(Parm("Title", "Pump"));
  parameters.Append(Parm("Mass", "12 kg"));
  EXPECT_S_OK(QORPLMEditorServices::SetAttributes(object, parameters));
  EXPECT_EQ(object->attributes.at("Title"), "Pump");
  EXPECT_EQ(object->attributes.at("Mass"), "12 kg");
  auto const entries = QORSimJournal::EntriesOf("SetAttributes");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].args, (std::vector<std::string>{"QORSimVrmObject#1", "Title,Mass"}));

  EXPECT_STATUS(QORPLMEditorServices::SetAttributes(QORMake<QORSimMetaDataFrameModel>(), parameters), E_INVALIDARG);
  // The count starts when the fault is set. Two calls were made before, and 1 still means the next
  // one.
  QORSimFaults::FailCall("SetAttributes", 1);
  QORHandle<QORSimVrmObject> refused = QORMake<QORSimVrmObject>();
  EXPECT_E_FAIL(QORPLMEditorServices::SetAttributes(refused, parameters));
  EXPECT_TRUE(refused->attributes.empty());
}

}  // namespace
