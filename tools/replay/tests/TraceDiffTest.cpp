// Where two traces part, as `tolvarin-replay diff` and the golden tests tell
// it: the first step, the first field in the first trace's order, both
// values; a trace that cannot be read is refused with its line and column.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <new>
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

// Checks trace comparison at three depths: texts in memory compared by FirstDifference, texts
// refused by ReadTrace with a TraceInputError, and files on disk compared by RunTraceDiff. The
// first two run tables of cases in a loop, with SCOPED_TRACE naming the case that fails. The file
// tests write their traces to a scratch directory, then check the exit status together with the
// two output streams. A difference is reported on the output stream and a refusal on the error
// stream, so the tests look at both.
class TraceDiffTest : public QORHostTest {};

// One pair of traces and the place where they should part. Lines count from 1, which leaves 0 free
// to mean equal. The texts are std::string because some are built by concatenation, and the values
// are pointers so that an absent field (null) stays distinct from a field whose JSON value is the
// text "null".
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
  // Nine points in full. The later line that keeps 8 and adds [9] restores to this same list, so
  // the equal case passes although the texts differ. In the unequal case the eighth point is 0 in
  // one trace and 8 in the other, and the field is named by its restored place, /preview/points/7,
  // which appears in the second trace only as a kept count.
  std::string const points = R"("preview":{"points":[1,2,3,4,5,6,7,8,9],"type":2})";
  PartCase const cases[] = {
      {"equal", R"({"step":1,"a":[1,2]})", R"({"step":1,"a":[1,2]})", 0, "", nullptr, nullptr},
      // Numbers by their text: what the tool writes for one value is always
      // the same text.
      {"an integer and the same float", R"({"a":1})", R"({"a":1.0})", 1, "/a", "1", "1.0"},
      {"zero and negative zero", R"({"a":[0.5,-0.0]})", R"({"a":[0.5,0]})", 1, "/a/1", "-0.0", "0"},
      {"integers past 2^53", R"({"a":9007199254740993})", R"({"a":9007199254740992.0})", 1, "/a", "9007199254740993",
       "9007199254740992.0"},
      {"integers past 2^64", R"({"a":18446744073709551617})", R"({"a":18446744073709551616})", 1, "/a",
       "18446744073709551617", "18446744073709551616"},
      {"a number past the double range, the same text", "{\"x\":1e400}\n", "{\"x\":1e400}\n", 0, "", nullptr, nullptr},
      {"a string escaped and not", R"({"s":"\u0041\u00e9"})", "{\"s\":\"A\xc3\xa9\"}", 0, "", nullptr, nullptr},
      {"strings that differ", R"({"s":"a\"b"})", R"({"s":"a\\b"})", 1, "/s", R"("a\"b")", R"("a\\b")"},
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
    std::optional<TraceDifference> const part = FirstDifference(c.first, c.second);
    // Equal traces give an empty optional, so the case ends here, before the checks below that
    // dereference it.
    if (c.line == 0) {
      EXPECT_FALSE(part.has_value()) << (part ? part->field : "");
      continue;
    }
    // ASSERT leaves the whole test, not just this case, because the lines below would dereference
    // an empty optional.
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->line, c.line);
    EXPECT_EQ(part->field, c.field);
    // Both sides replace an absent value by the same marker. This also keeps a null pointer from
    // being turned into a std::string, which is undefined.
    EXPECT_EQ(part->first.value_or("(absent)"), c.firstValue ? c.firstValue : "(absent)");
    EXPECT_EQ(part->second.value_or("(absent)"), c.secondValue ? c.secondValue : "(absent)");
  }
}

// Members are matched by key, whatever their order: by a scan up to 16 of
// them and by an index past that, so both sides of the bound are tried, in
// both orders, with and without a member that differs or is missing.
TEST_F(TraceDiffTest, MatchesMembersByKeyOnBothSidesOfTheIndexBound) {
  for (int members : {15, 16, 17}) {
    SCOPED_TRACE(members);
    auto const object = [members](bool reversed, int changed, int dropped) {
      std::string text = "{";
      for (int k = 0; k < members; ++k) {
        int const key = reversed ? members - 1 - k : k;
        if (key == dropped) continue;
        if (text.size() > 1) text += ",";
        text += "\"m" + std::to_string(key) + "\":" + std::to_string(key == changed ? 100 + key : key);
      }
      return text + "}\n";
    };
    EXPECT_FALSE(FirstDifference(object(false, -1, -1), object(true, -1, -1)).has_value());
    std::optional<TraceDifference> const changed = FirstDifference(object(false, -1, -1), object(true, 5, -1));
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->field, "/m5");
    EXPECT_EQ(changed->second.value_or(""), "105");
    std::optional<TraceDifference> const missing = FirstDifference(object(true, -1, -1), object(false, -1, 2));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->field, "/m2");
    EXPECT_FALSE(missing->second.has_value());
    std::optional<TraceDifference> const extra = FirstDifference(object(true, -1, 2), object(false, -1, -1));
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(extra->field, "/m2");
    EXPECT_FALSE(extra->first.has_value());
  }
}

// Past the first difference both traces are still read to their ends: a
// line further on that is not a trace's is refused, in whichever trace.
TEST_F(TraceDiffTest, RefusesAMalformedLineAfterTheFirstDifference) {
  std::string const a = "{\"step\":1,\"x\":1}\n{\"step\":2}\n{\"step\":3}\n";
  std::string const b = "{\"step\":1,\"x\":2}\n{\"step\":2}\n{\"step\":3,}\n";
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    try {
      static_cast<void>(swapped ? FirstDifference(b, a) : FirstDifference(a, b));
      ADD_FAILURE() << "compared";
    } catch (TraceInputError const& error) {
      EXPECT_EQ(error.Trace(), swapped ? 0u : 1u);
      EXPECT_EQ(error.Describe("t").rfind("tolvarin-replay: t:3:", 0), 0u) << error.Describe("t");
    }
  }
}

TEST_F(TraceDiffTest, NamesTheStepByItsNumberAndOp) {
  std::optional<TraceDifference> const part =
      FirstDifference("{\"step\":7,\"op\":\"pointer\",\"a\":1}\n", "{\"step\":7,\"op\":\"pointer\",\"a\":2}\n");
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(DescribeDifference(*part, "A.jsonl", "B.jsonl"), "step 7 (pointer), field /a: 1 in A.jsonl, 2 in B.jsonl");
  std::optional<TraceDifference> const missing = FirstDifference("{\"step\":1}\n{\"step\":2}\n", "{\"step\":1}\n");
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(DescribeDifference(*missing, "A", "B"), "step 2: only A has it");
}

// A text that ReadTrace must refuse. The place is only the start of the message after the
// program's name, so entries that stop at "error:" fix the line and column but leave the wording
// open.
struct BadTraceCase {
  char const* what;
  std::string text;
  char const* place;  // where the one line says the fault is
};

TEST_F(TraceDiffTest, RefusesWhatIsNotATrace) {
  // The object is level 1 and each bracket adds one, so the 64th bracket opens level 65 and is the
  // first one refused. Five characters stand before the brackets, which puts it at column 5 + 64 =
  // 69, as the table expects.
  std::string const deep = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
  BadTraceCase const cases[] = {
      {"not JSON", "{\"step\":1}\n{\"step\":", "t:2:9: error: not JSON: not a JSON value"},
      {"not an object", "[1,2]\n", "t:1:1: error: a trace line is one JSON object"},
      {"a blank line", "{}\n\n{}\n", "t:2:1: error: a blank line"},
      {"too deep", deep, "t:1:69: error: not JSON: nested deeper than 64 levels"},
      {"a number past the double range, and another line", "{\"x\":1e400}\n{\"x\":1e}\n",
       "t:2:8: error: not JSON: a number without digits in its exponent"},
      {"a repeated key", "{\"step\":1}\n{\"step\":2,\"a\":{\"b\":1,\"b\":1}}\n",
       "t:2:22: error: not JSON: the key \"b\" appears twice"},
      {"a lone surrogate", "{\"s\":\"\\ud800x\"}\n", "t:1:13: error: not JSON: a lone high surrogate"},
      {"a lone low surrogate", "{\"s\":\"\\udc00\"}\n", "t:1:13: error: not JSON: a lone low surrogate"},
      {"bad UTF-8", "{\"s\":\"\xc0\xaf\"}\n", "t:1:7: error: not JSON: not UTF-8"},
      {"a raw control character", "{\"s\":\"a\tb\"}\n", "t:1:8: error: not JSON: a control character"},
      {"NaN", "{\"x\":NaN}\n", "t:1:6: error: not JSON: not a JSON value"},
      {"a leading zero", "{\"x\":01}\n", "t:1:7: error: not JSON: expected '}'"},
      {"a kept count written as a float",
       "{\"preview\":{\"points\":[1,2]}}\n{\"preview\":{\"pointsKept\":1.0,\"pointsAdded\":[]}}\n",
       "t:2:1: error: \"pointsKept\" is not a count of the previous step's points (it has 2)"},
      {"both the points and a kept count",
       "{\"preview\":{\"points\":[1,2]}}\n{\"preview\":{\"points\":[],\"pointsKept\":1,\"pointsAdded\":[]}}\n",
       "t:2:1: error: both \"points\" and \"pointsKept\""},
      {"keeping points the previous step has not",
       "{\"preview\":{\"points\":[1]}}\n{\"preview\":{\"pointsKept\":2,\"pointsAdded\":[]}}\n", "t:2:1: error:"},
      {"kept points with nothing added", "{\"preview\":{\"points\":[1]}}\n{\"preview\":{\"pointsKept\":1}}\n",
       "t:2:1: error:"},
  };
  for (BadTraceCase const& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      (void)ReadTrace(c.text);
      // Reached only when ReadTrace returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (TraceInputError const& error) {
      // rfind with position 0 can match only at the start of the text, so a result of 0 means
      // "begins with".
      EXPECT_EQ(error.Describe("t").rfind(std::string("tolvarin-replay: ") + c.place, 0), 0u) << error.Describe("t");
    }
  }
  // An empty text is a trace of no steps. It is not refused as a blank line, unlike the empty line
  // between two objects in the table.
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
  // The output is compared whole, the error only by its start. Equal and differing traces both
  // leave the error stream empty, while input that cannot be read leaves the output stream empty,
  // so a script can tell the three outcomes apart by status or by stream.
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
      {a, bad, kExitBadInput, "", "tolvarin-replay: " + bad + ":2:1: error: not JSON: not a JSON value"},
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
    // An empty expected error is a prefix of any text, so for those cases it is this count of 0
    // that requires no error line. For refusals it requires exactly one.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), c.err.empty() ? 0 : 1);
  }
}

// Each step keeps every point of the step before and adds one: restored
// line by line, 12,000 of them would copy 72 million points (more than any
// bound let through). Compared as written, nothing is copied: the trace is
// the same as itself, and as the same trace with one line written whole.
TEST_F(TraceDiffTest, ComparesListsKeptLineByLineWithoutRestoringThem) {
  std::string text;
  for (int i = 0; i < 12'000; ++i) {
    text +=
        "{\"preview\":{\"pointsKept\":" + std::to_string(i) + ",\"pointsAdded\":[[" + std::to_string(i) + ",0]]}}\n";
  }
  EXPECT_FALSE(FirstDifference(text, text).has_value());
  std::string whole = "{\"preview\":{\"points\":[";
  for (int i = 0; i < 10; ++i) whole += std::string(i > 0 ? "," : "") + "[" + std::to_string(i) + ",0]";
  whole += "]}}\n";
  std::size_t const eleventh = [&text] {
    std::size_t at = 0;
    for (int line = 0; line < 10; ++line) at = text.find('\n', at) + 1;
    return at;
  }();
  std::string const mixed =
      whole.substr(0, 0) + text.substr(0, text.rfind('\n', eleventh - 2) + 1) + whole + text.substr(eleventh);
  EXPECT_FALSE(FirstDifference(text, mixed).has_value());
  std::string changed = mixed;
  changed.replace(changed.find("[7,0]", changed.find("\"points\"")), 5, "[7,1]");
  std::optional<TraceDifference> const part = FirstDifference(text, changed);
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(part->line, 10u);
  EXPECT_EQ(part->field, "/preview/points/7/1");
}

// What the lists hold is bounded: past the bound (here a small one, for the
// test's time) the trace is refused at the line that passes it, whichever
// list holds the points.
TEST_F(TraceDiffTest, RefusesPreviewsThatHoldMoreThanTheBound) {
  std::size_t const bound = 1000;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "{\"preview\":{\"pointsKept\":" + std::to_string(4 * i) + ",\"pointsAdded\":[1,2,3,4]," +
            "\"orthoModeKept\":" + std::to_string(3 * i) + ",\"orthoModeAdded\":[5,6,7]}}\n";
  }
  try {
    static_cast<void>(FirstDifference(text, text, bound));
    ADD_FAILURE() << "compared";
  } catch (TraceInputError const& error) {
    EXPECT_EQ(error.Trace(), 0u);
    // Line 143 holds 7 * 143 = 1001 points.
    EXPECT_EQ(error.Describe("t"), "tolvarin-replay: t:143:1: error: the previews hold more than 1000 points");
  }
}

class TraceFileTest : public QORHostTest {
 protected:
  void SetUp() override {
    // The base fixture's setup is hidden by this override and has to be called explicitly.
    QORHostTest::SetUp();
    _scratch = replay_test::ScratchDirectory();
  }
  // RunTraceDiff's status, with its one error line.
  int Diff(std::string const& a, std::string const& b) {
    // Fresh streams for each call, so _out and _err hold the text of the latest Diff only and must
    // be checked before the next one.
    std::ostringstream out;
    std::ostringstream err;
    int const status = RunTraceDiff(a, b, out, err);
    _out = out.str();
    _err = err.str();
    return status;
  }
  std::filesystem::path _scratch;
  std::string _out;
  std::string _err;
};

// Read in pieces, a line split between two reads is still one line, and a
// difference far into the file is found at its line.
TEST_F(TraceFileTest, ReadsLinesAcrossItsPieces) {
  std::string a;
  std::string b;
  // The padding runs from 0 to 96 characters and starts again every 97 steps, so line ends do not
  // fall at a regular distance and reads of a fixed size cut the lines at varying places.
  for (int i = 1; i <= 3000; ++i) {
    std::string const line = "{\"step\":" + std::to_string(i) + ",\"op\":\"pointer\",\"pad\":\"" +
                             std::string(static_cast<std::size_t>(i % 97), 'p') + "\",\"x\":";
    a += line + "1.5}\n";
    // Only step 2711 differs. From there on the second file is one byte longer, so the same lines
    // no longer sit at the same offsets in both files.
    b += line + (i == 2711 ? "1.25}\n" : "1.5}\n");
  }
  std::string const pathA = (_scratch / "a.jsonl").string();
  std::string const pathB = (_scratch / "b.jsonl").string();
  replay_test::WriteText(pathA, a);
  replay_test::WriteText(pathB, b);
  EXPECT_EQ(Diff(pathA, pathA), kExitOk);
  EXPECT_EQ(_out, "tolvarin-replay: " + pathA + " and " + pathA + " are the same (3000 steps)\n");
  EXPECT_EQ(Diff(pathA, pathB), kExitFailure);
  EXPECT_EQ(_out, "tolvarin-replay: the traces part at step 2711 (pointer), field /x: 1.5 in " + pathA + ", 1.25 in " +
                      pathB + "\n");
}

#ifndef _WIN32  // a FIFO and /dev/zero are POSIX's
// Only regular files: a device would never end and a FIFO would wait for a
// writer; neither is read at all.
TEST_F(TraceFileTest, RefusesWhatIsNotARegularFile) {
  std::string const a = (_scratch / "a.jsonl").string();
  replay_test::WriteText(a, "{\"step\":1}\n");
  std::string const fifo = (_scratch / "fifo").string();
  // No process opens this FIFO for writing, so a plain open for reading would block and the test
  // would hang instead of failing. The device is passed as the first trace and the FIFO as the
  // second, which covers both arguments.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Diff("/dev/zero", a), kExitBadInput);
  EXPECT_EQ(_err, "tolvarin-replay: /dev/zero: error: cannot read the trace: it is a device, not a regular file\n");
  EXPECT_EQ(Diff(a, fifo), kExitBadInput);
  EXPECT_EQ(_err,
            "tolvarin-replay: " + fifo + ": error: cannot read the trace: it is a pipe (FIFO), not a regular file\n");
}
#endif

// A line past the bound is refused by its number, whether it ends or not.
TEST_F(TraceFileTest, RefusesALineLongerThanTheBound) {
  std::string const a = (_scratch / "a.jsonl").string();
  // The braces, key and quotes add 8 bytes to a string that already fills the bound, so the line
  // is over it by 8.
  std::string const longLine = "{\"s\":\"" + std::string(kMaxTraceLineBytes, 's') + "\"}";
  // Without the final newline the end of the file ends the line, and the refusal must read the
  // same.
  for (char const* end : {"\n", ""}) {
    replay_test::WriteText(a, "{\"step\":1}\n{\"step\":2}\n" + longLine + end);
    EXPECT_EQ(Diff(a, a), kExitBadInput);
    EXPECT_EQ(_err, "tolvarin-replay: " + a + ":3:1: error: a line longer than 16 MiB\n");
  }
}

// Lines, then an allocation refused: the diff's own failure, told apart from
// traces that part (1) and traces that are none (2).
class RefusingTraceLines : public TraceLines {
 public:
  explicit RefusingTraceLines(int lines) : _lines(lines) {}
  bool Next(std::string& line) override {
    if (_lines-- == 0) throw std::bad_alloc();
    line = "{\"step\":1}";
    return true;
  }

 private:
  int _lines;
};

TEST_F(TraceFileTest, AFailureOfItsOwnHasAStatusOfItsOwn) {
  for (int lines : {0, 2}) {
    SCOPED_TRACE(lines);
    RefusingTraceLines first(lines);
    TextTraceLines second("{\"step\":1}\n{\"step\":1}\n{\"step\":1}\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ReportTraceDiff(first, second, "A", "B", out, err), kExitInternalFailure);
    EXPECT_NE(kExitInternalFailure, kExitFailure);
    EXPECT_NE(kExitInternalFailure, kExitBadInput);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "tolvarin-replay: error: the diff failed: out of memory\n");
  }
}

TEST_F(TraceFileTest, StandardInputIsOneOfTheTracesNeverBoth) {
  std::string const a = (_scratch / "a.jsonl").string();
  replay_test::WriteText(a, "{\"step\":1,\"op\":\"construct\"}\n");
  EXPECT_EQ(Diff("-", "-"), kExitBadInput);
  EXPECT_EQ(_err, "tolvarin-replay: error: standard input (-) can be one of the traces, not both\n");
#ifndef _WIN32  // standard input put in place by descriptor
  std::string const b = (_scratch / "b.jsonl").string();
  replay_test::WriteText(b, "{\"step\":1,\"op\":\"construct\",\"x\":1}\n");
  int const saved = ::dup(0);
  int const file = ::open(b.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::dup2(file, 0), 0);
  ::close(file);
  int const status = Diff(a, "-");
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(_out, "tolvarin-replay: the traces part at step 1 (construct), field /x: absent in " + a +
                      ", 1 in (standard input)\n");
#endif
}

#ifndef _WIN32  // a sparse file: no gigabyte written
// A file past the size bound is refused by its size, before it is read: not
// at its first line's 16 MiB, as reading would find.
TEST_F(TraceFileTest, RefusesAFileLargerThanTheBoundBeforeReadingIt) {
  std::string const a = (_scratch / "a.jsonl").string();
  std::string const big = (_scratch / "big.jsonl").string();
  replay_test::WriteText(a, "{\"step\":1}\n");
  replay_test::WriteText(big, "");
  std::filesystem::resize_file(big, kMaxTraceBytes + 1);
  EXPECT_EQ(Diff(a, big), kExitBadInput);
  EXPECT_EQ(_err, "tolvarin-replay: " + big + ": error: the trace is larger than 1 GiB\n");
  // At the bound itself it is read, and refused for what it holds.
  std::filesystem::resize_file(big, kMaxTraceBytes);
  EXPECT_EQ(Diff(a, big), kExitBadInput);
  EXPECT_EQ(_err, "tolvarin-replay: " + big + ":1:1: error: a line longer than 16 MiB\n");
}
#endif

}  // namespace
}  // namespace replay
