// Where two traces part, as `tolvarin-replay diff` and the golden tests tell
// it: the first step, the first field in the first trace's order, both
// values; a trace that cannot be read is refused with its line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "QORTestFixture.h"
#include "ReplayCommand.h"
#include "ReplayTestSupport.h"
#include "TraceDiff.h"
#include "TraceDiffCommand.h"

namespace replay {
namespace {

class TraceDiffTest : public QORHostTest {};

struct PartCase {
  char const* what;
  std::string first;
  std::string second;
  std::size_t line;  // 0: the traces are equal
  char const* field;
  char const* firstValue;  // null: absent
  char const* secondValue;
};

TEST_F(TraceDiffTest, FindsWhereTheyPart) {
  std::string const points = R"("preview":{"points":[1,2,3,4,5,6,7,8,9],"type":2})";
  PartCase const cases[] = {
      {"equal", R"({"step":1,"a":[1,2]})", R"({"step":1,"a":[1,2]})", 0, "", nullptr, nullptr},
      {"an integer and the same float", R"({"a":1})", R"({"a":1.0})", 0, "", nullptr, nullptr},
      {"a number deep inside",
       "{\"step\":1,\"op\":\"construct\"}\n{\"step\":2,\"op\":\"pointer\",\"agent\":{\"p\":[1,2]}}",
       "{\"step\":1,\"op\":\"construct\"}\n{\"step\":2,\"op\":\"pointer\",\"agent\":{\"p\":[1,2.5]}}", 2, "/agent/p/1",
       "2", "2.5"},
      {"the first trace's field order", R"({"b":1,"a":1})", R"({"a":2,"b":2})", 1, "/b", "1", "2"},
      {"a field only the second has", R"({"a":1})", R"({"a":1,"x/y":"z"})", 1, "/x~1y", nullptr, "\"z\""},
      {"a field only the first has", R"({"a":1,"b":null})", R"({"a":1})", 1, "/b", "null", nullptr},
      {"a longer list", R"({"a":[1,2,3]})", R"({"a":[1,2]})", 1, "/a/2", "3", nullptr},
      {"a type", R"({"a":[1]})", R"({"a":{"0":1}})", 1, "/a", "[1]", "{\"0\":1}"},
      {"a step only the second has", "{\"step\":1}\n", "{\"step\":1}\n{\"step\":2,\"op\":\"destroy\"}\n", 2, "",
       nullptr, "the step"},
      {"kept points against the same points in full", "{\"step\":1," + points + "}\n{\"step\":2," + points + "}\n",
       "{\"step\":1," + points + "}\n{\"step\":2,\"preview\":{\"pointsKept\":8,\"pointsAdded\":[9],\"type\":2}}\n", 0,
       "", nullptr, nullptr},
      {"kept points that are not the same",
       "{\"step\":1," + points + "}\n{\"step\":2,\"preview\":{\"points\":[1,2,3,4,5,6,7,0,9],\"type\":2}}\n",
       "{\"step\":1," + points + "}\n{\"step\":2,\"preview\":{\"pointsKept\":8,\"pointsAdded\":[9],\"type\":2}}\n", 2,
       "/preview/points/7", "0", "8"},
  };
  for (PartCase const& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<TraceDifference> const part = FirstDifference(ReadTrace(c.first), ReadTrace(c.second));
    if (c.line == 0) {
      EXPECT_FALSE(part.has_value()) << (part ? part->field : "");
      continue;
    }
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->line, c.line);
    EXPECT_EQ(part->field, c.field);
    EXPECT_EQ(part->first.value_or("(absent)"), c.firstValue ? c.firstValue : "(absent)");
    EXPECT_EQ(part->second.value_or("(absent)"), c.secondValue ? c.secondValue : "(absent)");
  }
}

TEST_F(TraceDiffTest, NamesTheStepByItsNumberAndOp) {
  std::optional<TraceDifference> const part = FirstDifference(ReadTrace("{\"step\":7,\"op\":\"pointer\",\"a\":1}\n"),
                                                              ReadTrace("{\"step\":7,\"op\":\"pointer\",\"a\":2}\n"));
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(DescribeDifference(*part, "A.jsonl", "B.jsonl"), "step 7 (pointer), field /a: 1 in A.jsonl, 2 in B.jsonl");
  std::optional<TraceDifference> const missing =
      FirstDifference(ReadTrace("{\"step\":1}\n{\"step\":2}\n"), ReadTrace("{\"step\":1}\n"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(DescribeDifference(*missing, "A", "B"), "step 2: only A has it");
}

struct BadTraceCase {
  char const* what;
  std::string text;
  char const* place;  // where the one line says the fault is
};

TEST_F(TraceDiffTest, RefusesWhatIsNotATrace) {
  std::string const deep = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
  BadTraceCase const cases[] = {
      {"not JSON", "{\"step\":1}\n{\"step\":", "t:2:"},
      {"not an object", "[1,2]\n", "t:1:1: error: a trace line is one JSON object"},
      {"a blank line", "{}\n\n{}\n", "t:2:1: error: a blank line"},
      {"too deep", deep, "t:1:1: error: nested deeper than"},
      {"keeping points the previous step has not",
       "{\"preview\":{\"points\":[1]}}\n{\"preview\":{\"pointsKept\":2,\"pointsAdded\":[]}}\n", "t:2:1: error:"},
      {"kept points with nothing added", "{\"preview\":{\"points\":[1]}}\n{\"preview\":{\"pointsKept\":1}}\n",
       "t:2:1: error:"},
  };
  for (BadTraceCase const& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      (void)ReadTrace(c.text);
      ADD_FAILURE() << "read";
    } catch (TraceInputError const& error) {
      EXPECT_EQ(error.Describe("t").rfind(std::string("tolvarin-replay: ") + c.place, 0), 0u) << error.Describe("t");
    }
  }
  EXPECT_TRUE(ReadTrace("").empty());
}

TEST_F(TraceDiffTest, CommandExitsByTheOutcome) {
  std::filesystem::path const scratch = replay_test::ScratchDirectory();
  std::string const a = (scratch / "a.jsonl").string();
  std::string const b = (scratch / "b.jsonl").string();
  std::string const bad = (scratch / "bad.jsonl").string();
  replay_test::WriteText(a, "{\"step\":1,\"op\":\"construct\"}\n{\"step\":2,\"op\":\"pointer\",\"x\":1}\n");
  replay_test::WriteText(b, "{\"step\":1,\"op\":\"construct\"}\n{\"step\":2,\"op\":\"pointer\",\"x\":2}\n");
  replay_test::WriteText(bad, "{\"step\":1}\nnope\n");
  struct Case {
    std::string first;
    std::string second;
    int status;
    std::string out;
    std::string err;  // the start of the one error line
  } const cases[] = {
      {a, a, kExitOk, "tolvarin-replay: " + a + " and " + a + " are the same (2 steps)\n", ""},
      {a, b, kExitFailure,
       "tolvarin-replay: the traces part at step 2 (pointer), field /x: 1 in " + a + ", 2 in " + b + "\n", ""},
      {a, bad, kExitBadInput, "", "tolvarin-replay: " + bad + ":2:2: error: not JSON: syntax error"},
      {a, (scratch / "none").string(), kExitBadInput, "",
       "tolvarin-replay: " + (scratch / "none").string() + ": error: cannot read"},
      {a, scratch.string(), kExitBadInput, "",
       "tolvarin-replay: " + scratch.string() + ": error: cannot read the trace: it is a directory"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.second);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTraceDiff(c.first, c.second, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    std::string const error = err.str();
    EXPECT_EQ(error.rfind(c.err, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), c.err.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace replay
