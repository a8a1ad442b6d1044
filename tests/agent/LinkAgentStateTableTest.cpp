// The agent's state table against the agent: the header declares exactly
// the table's fields, in its order (a row the header lacks, of another type
// or out of order does not compile; this finds the field the table lacks),
// and a new agent holds each row's initial value.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimScenes.h"

namespace {

class LinkAgentStateTableTest : public QORHostTest {};

// The fields the agent's header declares: the members named `_Name` up to
// the buffers that are not state.
std::vector<std::string> DeclaredFields() {
  std::ifstream file(std::filesystem::path(TOLVARIN_SOURCE_DIR) / "include/QORRFLPLMLinkAgentObject.h");
  std::stringstream text;
  text << file.rdbuf();
  std::string const header = text.str();
  std::size_t const start = header.find("// The state of the link being drawn.");
  std::size_t const end = header.find("// Not state:", start);
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  std::string const block = header.substr(start, end - start);
  std::regex const member(R"([\w>*]\s+(_[A-Z][A-Za-z]*);)");
  std::vector<std::string> fields;
  std::istringstream lines(block);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, member)) fields.push_back(match[1]);
  }
  return fields;
}

TEST_F(LinkAgentStateTableTest, TheHeaderDeclaresExactlyTheTablesFieldsInItsOrder) {
  std::vector<std::string> const table(std::begin(QORRFLPLMLinkAgentProbe::kFieldNames),
                                       std::end(QORRFLPLMLinkAgentProbe::kFieldNames));
  EXPECT_EQ(DeclaredFields(), table);
}

// The initial values as a caller sees them on a new agent. Read through the
// table's visitor, so that a new row is checked with the rest: a point
// starts at (0, 0), a handle and a pointer null (the preview aside, which the
// constructor makes), a side DirectionNone, the view mode 1, everything else 0.
TEST_F(LinkAgentStateTableTest, ANewAgentHoldsEachRowsInitialValue) {
  QORHandle<QORRFLPLMLinkAgentObject> const agent = QORMake<QORRFLPLMLinkAgentObject>("", "Link", "Link", 0u);
  QORRFLPLMLinkAgentProbe const probe(*agent.GetPointer());
  int visited = 0;
  probe.ForEachField([&](char const* name, auto const& value, auto kind) {
    SCOPED_TRACE(name);
    ++visited;
    using FieldKind = QORLinkAgentFieldKind;
    if constexpr (kind() == FieldKind::Point) {
      EXPECT_EQ(value.GetX(), 0.0);
      EXPECT_EQ(value.GetY(), 0.0);
    } else if constexpr (kind() == FieldKind::Object) {
      EXPECT_EQ(value.GetPointer(), nullptr);
    } else if constexpr (kind() == FieldKind::Direction) {
      EXPECT_EQ(value, DirectionNone);
    } else if constexpr (kind() == FieldKind::Presence) {
      EXPECT_EQ(value, nullptr);
    } else if constexpr (kind() == FieldKind::Preview) {
      EXPECT_NE(value, nullptr);
    } else if constexpr (kind() == FieldKind::SnappingMode) {
      EXPECT_EQ(value, QORRFLPLMLinkAgentObject::SnapByAngle);
    } else {
      EXPECT_EQ(value, std::string(name) == "_ViewMode" ? 1 : 0);
    }
  });
  EXPECT_EQ(visited, static_cast<int>(std::size(QORRFLPLMLinkAgentProbe::kFieldNames)));
}

}  // namespace
