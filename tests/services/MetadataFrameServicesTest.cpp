// Collection, display and write-back of a metadata frame's parameters, on
// simulated frame models, knowledge parameters and PLM objects.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "QORHostError.h"
#include "QORRFLMetadataFrameServices.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimMetadata.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimViews.h"

namespace {

using Names = std::vector<std::string>;

// The text is derived from the name, so a test can tell from a value which parameter it came from.
// A discriminant of 0 means the yes/no property is no.
QORHandle<QORSimVrmParm> Parm(std::string const& name, std::uint16_t discriminant = 0) {
  QORHandle<QORSimVrmParm> parm = QORMake<QORSimVrmParm>();
  parm->name = name;
  parm->discriminant = discriminant;
  parm->text = "value of " + name;
  return parm;
}

// A frame that shows `attributes`, of which `modified` were changed, with a
// plain parameter behind every name the frame knows and every name of `extra`.
QORHandle<QORSimMetaDataFrameModel> Frame(Names const& attributes, Names const& modified, Names const& extra = {}) {
  QORHandle<QORSimMetaDataFrameModel> frame = QORMake<QORSimMetaDataFrameModel>();
  frame->attributes = attributes;
  frame->modified = modified;
  // A name in several lists gets one entry, the last one made. Tests that need a special
  // parameter, or none, replace or erase the entry after this call.
  for (Names const* names : {&attributes, &modified, &extra}) {
    for (std::string const& name : *names) frame->parameters[name] = Parm(name);
  }
  return frame;
}

// Joins the names with commas in list order, repeats included, so one string comparison checks
// content, order and duplicates; an empty list gives "".
std::string NamesIn(QORListValQORIVrmParm_var const& parameters) {
  std::string names;
  for (QORIVrmParm_var const& parameter : parameters) {
    if (!names.empty()) names += ',';
    names += parameter->GetName();
  }
  return names;
}

using MetadataFrameServicesTest = QORHostTest;

// One frame and the two lists expected from it, written as NamesIn prints them.
struct SortCase {
  char const* what;
  Names attributes;
  Names modified;
  Names discriminants;  // parameters whose yes/no property is yes (0x100: only the high byte set)
  char const* first;
  char const* second;
};

// The case's words, for the test's name and its printout.
void PrintTo(SortCase const& c, std::ostream* out) { *out << c.what; }

// GoogleTest accepts only letters, digits and underscores here, so "split by the yes/no property"
// becomes "split_by_the_yes_no_property". Two cases must not end up with the same name. The cast
// is needed because isalnum is undefined for negative characters.
std::string SortCaseName(::testing::TestParamInfo<SortCase> const& info) {
  std::string name;
  for (char const* p = info.param.what; *p != '\0'; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
  }
  return name;
}

class GetVrmParametersTest : public QORHostTestWithParam<SortCase> {};

TEST_P(GetVrmParametersTest, SortsTheModifiedParametersIntoTwoPasses) {
  SortCase const& c = GetParam();
  SCOPED_TRACE(c.what);
  // V_Category has a parameter in every case, so where it is missing from the result the reason is
  // that the frame does not show it, not that a lookup failed.
  QORHandle<QORSimMetaDataFrameModel> frame = Frame(c.attributes, c.modified, {"V_Category"});
  // Must follow Frame(), whose plain parameters it replaces. Cutting 0x100 down to one byte would
  // give 0 and send the parameter to the first list.
  for (std::string const& name : c.discriminants) frame->parameters[name] = Parm(name, 0x100);
  QORListValQORIVrmParm_var first;
  QORListValQORIVrmParm_var second;
  QORRFLMetadataFrameServices::GetVrmParameters(frame.GetPointer(), first, second);
  EXPECT_EQ(NamesIn(first), c.first);
  EXPECT_EQ(NamesIn(second), c.second);
}

// The expected order: modified parameters come in the model's order, split by their property, and
// the named attributes that are shown but not modified follow in the second list as V_Direction,
// V_Category, V_discipline, V_nature, whatever order the frame shows them in. In that case Title
// is shown, but neither modified nor named, and so appears in neither list.
INSTANTIATE_TEST_SUITE_P(
    Frames, GetVrmParametersTest,
    ::testing::Values(
        SortCase{"nothing modified", {"Title"}, {}, {}, "", ""},
        SortCase{"split by the yes/no property",
                 {"Title", "Mass", "Colour"},
                 {"Title", "Mass", "Colour"},
                 {"Mass"},
                 "Title,Colour",
                 "Mass"},
        SortCase{"unmodified V_nature still comes", {"V_nature", "Title"}, {}, {}, "", "V_nature"},
        SortCase{"V_Category not shown stays out although it has a parameter", {"Title"}, {"Title"}, {}, "Title", ""},
        SortCase{"a modified named attribute goes second whatever its property",
                 {"V_discipline"},
                 {"V_discipline"},
                 {},
                 "",
                 "V_discipline"},
        SortCase{"the named ones follow the modified ones, in their own order",
                 {"V_nature", "V_discipline", "Title", "V_Category", "V_Direction"},
                 {"Mass"},
                 {"Mass"},
                 "",
                 "Mass,V_Direction,V_Category,V_discipline,V_nature"},
        SortCase{"a modified named one is not added again",
                 {"V_Direction", "V_nature"},
                 {"V_nature"},
                 {},
                 "",
                 "V_nature,V_Direction"},
        SortCase{"a name the model lists twice comes twice",
                 {"Title"},
                 {"Title", "V_nature", "Title"},
                 {},
                 "Title,Title",
                 "V_nature"},
        SortCase{"names are compared exactly", {"V_Nature", "v_nature"}, {"V_Nature"}, {}, "V_Nature", ""}),
    SortCaseName);

// Each name fails or succeeds in its own way, and a skipped one must not end the pass: Hedged, the
// last, still arrives after three failures. Both named attributes fail too, V_nature by its status
// and V_Direction for want of a parameter, so the second list stays empty.
TEST_F(MetadataFrameServicesTest, FailedLookupsAreSkipped) {
  QORHandle<QORSimMetaDataFrameModel> frame =
      Frame({"V_nature", "V_Direction"}, {"Lost", "Title", "Refused", "Empty", "Hedged"});
  frame->parameters.erase("Lost");
  frame->parameters.erase("Empty");
  frame->parameters.erase("V_Direction");
  frame->lookupStatuses["Refused"] = E_FAIL;  // fills the handle, but reports failure
  frame->lookupStatuses["V_nature"] = E_INVALIDARG;
  frame->lookupStatuses["Empty"] = S_OK;      // succeeds with no parameter
  frame->lookupStatuses["Hedged"] = S_FALSE;  // succeeds all the same
  QORListValQORIVrmParm_var first;
  QORListValQORIVrmParm_var second;
  QORRFLMetadataFrameServices::GetVrmParameters(frame.GetPointer(), first, second);
  EXPECT_EQ(NamesIn(first), "Title,Hedged");
  EXPECT_EQ(NamesIn(second), "");
}

// The frame's list statuses are not looked at, and the two lists are
// appended to, never cleared.
TEST_F(MetadataFrameServicesTest, ListsAreAppendedToWhateverTheListStatuses) {
  struct Case {
    char const* name;
    HRESULT listStatus;
    char const* firstBefore;  // null: the list starts empty
    char const* secondBefore;
    char const* first;
    char const* second;
  } const cases[] = {
      {"failing list statuses", E_FAIL, nullptr, nullptr, "Title", "V_nature"},
      {"lists holding parameters", S_OK, "Old", "Older", "Old,Title", "Older,V_nature"},
  };
  // V_nature is shown but not modified and Title is modified, so each list gains exactly one name.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    QORHandle<QORSimMetaDataFrameModel> frame = Frame({"V_nature"}, {"Title"});
    frame->attributesStatus = c.listStatus;
    frame->modifiedStatus = c.listStatus;
    QORListValQORIVrmParm_var first;
    QORListValQORIVrmParm_var second;
    // Filled before the call, so the expected strings show the old entry first and the new one
    // behind it.
    if (c.firstBefore != nullptr) first.Append(Parm(c.firstBefore));
    if (c.secondBefore != nullptr) second.Append(Parm(c.secondBefore));
    QORRFLMetadataFrameServices::GetVrmParameters(frame.GetPointer(), first, second);
    EXPECT_EQ(NamesIn(first), c.first);
    EXPECT_EQ(NamesIn(second), c.second);
  }
}

// The host's error raised at any lookup, or at either list of names: it
// reaches the caller, and the caller's lists keep what they held, and only
// that.
TEST_F(MetadataFrameServicesTest, ARaisedErrorLeavesTheCallersListsAsTheyWere) {
  // The nth call of the named service is the one that raises. The three lookups are Title, Mass
  // and V_nature, in that order; Mass is also shown, but is not looked up again.
  struct Case {
    char const* service;
    long nth;
  } const cases[] = {
      {"GetListOfModifiedAttributes", 1},
      {"GetListOfAttributes", 1},
      {"GetParameter", 1},
      {"GetParameter", 2},
      {"GetParameter", 3},
  };
  QORHandle<QORSimMetaDataFrameModel> const frame = Frame({"V_nature", "Mass"}, {"Title", "Mass"});
  // A nonzero discriminant sends Mass to the second list, so a late error finds results meant for
  // both lists.
  frame->parameters["Mass"] = Parm("Mass", 1);
  {
    // A run without faults first confirms the lookups that the cases count on; with fewer of them,
    // the third fault would never be reached.
    QORListValQORIVrmParm_var first;
    QORListValQORIVrmParm_var second;
    QORRFLMetadataFrameServices::GetVrmParameters(frame.GetPointer(), first, second);
    ASSERT_EQ(NamesIn(first), "Title") << "the frame no longer makes three lookups";
    ASSERT_EQ(NamesIn(second), "Mass,V_nature");
  }
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.service) + ", call " + std::to_string(c.nth));
    QORListValQORIVrmParm_var first;
    QORListValQORIVrmParm_var second;
    first.Append(Parm("Old"));
    QORSimFaults::RaiseCall(c.service, c.nth);
    EXPECT_THROW(QORRFLMetadataFrameServices::GetVrmParameters(frame.GetPointer(), first, second), QORHostError);
    // Clears the fault before the next case arms its own.
    QORSimFaults::Reset();
    // When the third lookup raises, Title and Mass have already been found, yet neither may show
    // up here. Results therefore may reach the caller's lists only once every lookup is done.
    EXPECT_EQ(NamesIn(first), "Old");
    EXPECT_EQ(NamesIn(second), "");
  }
}

// Anything but a frame model is treated like a missing one, never called into.
TEST_F(MetadataFrameServicesTest, AnObjectThatIsNoFrameModelIsTreatedLikeNone) {
  QORHandle<QORSimVrmParm> parm = Parm("V_nature");
  QORHandle<QORSimPLMReference> reference = QORMake<QORSimPLMReference>();
  // No model at all, a parameter and a PLM reference: the last two are real host objects of the
  // wrong kind.
  QORBaseUnknown const* const models[] = {nullptr, parm.GetPointer(), reference.GetPointer()};
  for (QORBaseUnknown const* model : models) {
    SCOPED_TRACE(model == nullptr ? "null" : model->IsA());
    QORListValQORIVrmParm_var first;
    QORListValQORIVrmParm_var second;
    first.Append(parm);
    QORRFLMetadataFrameServices::GetVrmParameters(model, first, second);
    // The entry put in beforehand is still there and nothing was added. GetVrmParameters gives no
    // status to check, so the lists are the evidence; the string service reports E_INVALIDARG and
    // leaves its text alone.
    EXPECT_EQ(NamesIn(first), "V_nature");
    EXPECT_EQ(second.Size(), 0);
    QORUnicodeString text("before");
    EXPECT_STATUS(QORRFLMetadataFrameServices::GetVrmValueAsString(model, "V_nature", text), E_INVALIDARG);
    EXPECT_EQ(text.ConvertToUTF8(), "before");
  }
}

// A model of the host's own class, not the simulated one. E_FAIL, the status of a missing
// parameter, shows that it was taken as a frame model; a refused object would give E_INVALIDARG.
TEST_F(MetadataFrameServicesTest, TheHostsOwnFrameModelIsAccepted) {
  QORHandle<QORPLMMetaDataFrameModel> empty = QORMake<QORPLMMetaDataFrameModel>();
  QORUnicodeString text("before");
  EXPECT_E_FAIL(QORRFLMetadataFrameServices::GetVrmValueAsString(empty.GetPointer(), "Title", text));
  EXPECT_EQ(text.ConvertToUTF8(), "before");
}

TEST_F(MetadataFrameServicesTest, ValueAsString) {
  QORHandle<QORSimMetaDataFrameModel> frame = Frame({"Title", "Refused", "Hedged"}, {});
  frame->lookupStatuses["Refused"] = E_FAIL;  // fills the handle, but reports failure
  frame->lookupStatuses["Hedged"] = S_FALSE;  // succeeds all the same
  // A parameter that is found but holds no value, which must end like a failed lookup.
  QORHandle<QORSimVrmParm> valueless = Parm("Valueless");
  valueless->hasValue = false;
  frame->parameters["Valueless"] = valueless;
  struct Case {
    char const* name;
    HRESULT status;
    char const* text;
  } const cases[] = {
      {"Title", S_OK, "value of Title"}, {"Hedged", S_OK, "value of Hedged"}, {"Missing", E_FAIL, "before"},
      {"Refused", E_FAIL, "before"},     {"Valueless", E_FAIL, "before"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh text for each case, so that "before" in the table means the failing call did not
    // touch it.
    QORUnicodeString text("before");
    EXPECT_STATUS(QORRFLMetadataFrameServices::GetVrmValueAsString(frame.GetPointer(), c.name, text), c.status);
    EXPECT_EQ(text.ConvertToUTF8(), c.text);
  }
}

class SetModifiedAttributesTest : public QORHostTest {
 protected:
  // The base class sets up first; the journal is then switched on, because the tests below read
  // the SetAttributes calls back from it.
  void SetUp() override {
    QORHostTest::SetUp();
    QORSimJournal::Enable(true);
  }
  // The parameter names of each SetAttributes call, in order.
  static Names Writes() {
    Names writes;
    // Argument 0 is the object written to, argument 1 the parameter names joined with commas.
    for (QORSimJournalEntry const& entry : QORSimJournal::EntriesOf("SetAttributes")) writes.push_back(entry.args[1]);
    return writes;
  }
};

// Mass has its property set and goes to the second list, where the unmodified V_nature follows it;
// Title alone makes up the first. The two writes together leave three attributes on the object.
TEST_F(SetModifiedAttributesTest, WritesTheFirstListThenTheSecond) {
  QORHandle<QORSimMetaDataFrameModel> frame = Frame({"V_nature", "Title"}, {"Mass", "Title"});
  frame->parameters["Mass"] = Parm("Mass", 1);
  QORHandle<QORSimVrmObject> object = QORMake<QORSimVrmObject>();
  EXPECT_S_OK(QORRFLMetadataFrameServices::SetModifiedAttributes(object, frame.GetPointer()));
  EXPECT_EQ(Writes(), (Names{"Title", "Mass,V_nature"}));
  EXPECT_EQ(object->attributes.at("V_nature"), "value of V_nature");
  EXPECT_EQ(object->attributes.size(), 3u);
}

// An object whose knowledge interface is another object's: the writes get
// the object as it was passed in, and the host finds the interface itself.
class KnowledgeThroughAnother : public QORBaseUnknown {
 public:
  using QORBaseUnknown::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    // Only this interface is handed on. The pointer returned belongs to the other object, so code
    // that wrote through it would name that object in the journal instead of this one.
    if (iid == QORIVrmObject::InterfaceId()) return knowledge->QueryInterface(iid, out);
    return QORBaseUnknown::QueryInterface(iid, out);
  }
  char const* IsA() const override { return "KnowledgeThroughAnother"; }
  QORHandle<QORSimVrmObject> knowledge = QORMake<QORSimVrmObject>();
};

TEST_F(SetModifiedAttributesTest, WritesGetTheObjectPassedInNotItsKnowledgeInterface) {
  QORHandle<QORSimMetaDataFrameModel> frame = Frame({"V_nature"}, {"Title"});
  QORHandle<KnowledgeThroughAnother> object = QORMake<KnowledgeThroughAnother>();
  EXPECT_S_OK(QORRFLMetadataFrameServices::SetModifiedAttributes(object, frame.GetPointer()));
  std::vector<QORSimJournalEntry> const writes = QORSimJournal::EntriesOf("SetAttributes");
  ASSERT_EQ(writes.size(), 2u);
  // The journal names the object that was passed in, while the attributes arrive at the knowledge
  // object behind it.
  EXPECT_EQ(writes[0].args[0], "KnowledgeThroughAnother#1");
  EXPECT_EQ(writes[1].args[0], "KnowledgeThroughAnother#1");
  EXPECT_EQ(object->knowledge->attributes.size(), 2u);
}

// Title is shown, but neither modified nor one of the named attributes, so both lists are empty;
// the two empty strings are two calls, not none.
TEST_F(SetModifiedAttributesTest, BothWritesAreMadeWithEmptyLists) {
  QORHandle<QORSimMetaDataFrameModel> frame = Frame({"Title"}, {});
  QORHandle<QORSimVrmObject> object = QORMake<QORSimVrmObject>();
  EXPECT_S_OK(QORRFLMetadataFrameServices::SetModifiedAttributes(object, frame.GetPointer()));
  EXPECT_EQ(Writes(), (Names{"", ""}));
}

TEST_F(SetModifiedAttributesTest, FailingWritesDoNotStopTheSecondOrChangeTheStatus) {
  // From the first call on, so both writes fail. The journal still lists both, and the service
  // still answers S_OK: a caller cannot learn from the status that a write failed.
  QORSimFaults::FailCall("SetAttributes", 1, QORSimFaults::Mode::FromThenOn);
  QORHandle<QORSimMetaDataFrameModel> frame = Frame({"V_nature"}, {"Title"});
  QORHandle<QORSimVrmObject> object = QORMake<QORSimVrmObject>();
  EXPECT_S_OK(QORRFLMetadataFrameServices::SetModifiedAttributes(object, frame.GetPointer()));
  EXPECT_EQ(Writes(), (Names{"Title", "V_nature"}));
}

// The missing model is tried with a good object, and the unsuitable and null objects with a good
// model, so each refusal has a single cause. The empty journal shows that the arguments are
// checked before the first write.
TEST_F(SetModifiedAttributesTest, NoModelOrNoKnowledgeObjectWritesNothing) {
  QORHandle<QORSimMetaDataFrameModel> frame = Frame({"V_nature"}, {"Title"});
  QORHandle<QORSimVrmObject> object = QORMake<QORSimVrmObject>();
  QORHandle<QORSimPLMReference> plain = QORMake<QORSimPLMReference>();
  EXPECT_STATUS(QORRFLMetadataFrameServices::SetModifiedAttributes(object, nullptr), E_INVALIDARG);
  EXPECT_STATUS(QORRFLMetadataFrameServices::SetModifiedAttributes(plain, frame.GetPointer()), E_INVALIDARG);
  EXPECT_STATUS(QORRFLMetadataFrameServices::SetModifiedAttributes(nullptr, frame.GetPointer()), E_INVALIDARG);
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(object->attributes.empty());
}

}  // namespace
