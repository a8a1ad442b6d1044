// The pictures, checked with real tools: the SVG is well-formed (xmllint),
// renders (rsvg-convert) to an image that is not blank and shows the rubber
// band, and holds only finite numbers; the page refers to nothing outside
// itself and carries the whole trace.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "HtmlWriter.h"
#include "QORTestFixture.h"
#include "Replay.h"
#include "ReplayTestSupport.h"
#include "ScenarioParser.h"

namespace replay {
namespace {

namespace fs = std::filesystem;
using replay_test::RunCommand;
using replay_test::ShellQuote;

// Channels are ints rather than bytes so that the subtractions in CountNear can go negative before
// std::abs takes them.
struct Rgba {
  int r, g, b, a;
};

// Reads through libpng's simplified API. A file that cannot be opened or decoded gives an empty
// vector and leaves `width` and `height` as the caller set them, so CheckSvg starts both at 0 and
// its size checks then fail.
std::vector<Rgba> ReadPng(fs::path const& path, int& width, int& height) {
  png_image image{};
  // libpng refuses a png_image whose version is not set, and wants the rest of the struct zeroed,
  // which `image{}` does.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The format is chosen between the two calls: it makes libpng convert whatever the file holds to
  // four 8-bit channels, and PNG_IMAGE_SIZE below computes the buffer from it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which lets the loop below walk the buffer
  // as one run of four-byte pixels.
  if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<Rgba> pixels;
  for (std::size_t i = 0; i + 3 < buffer.size(); i += 4) {
    pixels.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3]});
  }
  return pixels;
}

// Each channel is compared by itself, and `colour.a` is not used: a pixel counts only when its own
// alpha is above 200. With red 0x8a (138) and tolerance 12, red values 126 to 150 pass.
int CountNear(std::vector<Rgba> const& pixels, Rgba colour, int tolerance) {
  int count = 0;
  for (Rgba const& p : pixels) {
    if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
        std::abs(p.b - colour.b) <= tolerance && p.a > 200) {
      ++count;
    }
  }
  return count;
}

// Every number in the geometry attributes parses and is finite.
void ExpectFiniteNumbers(std::string const& svg) {
  // The `\b` keeps a short name from matching the tail of a longer one: the `d` of `id="..."` has
  // no word boundary before it, so ids are not read as path data.
  std::regex const attribute(
      R"re(\b(x|y|width|height|cx|cy|r|d|viewBox|font-size|stroke-width|stroke-dasharray)="([^"]*)")re");
  // Splits at whitespace, commas and the path commands M, L and Z, so "M0,0L10,5Z" gives 0, 0, 10
  // and 5. Any other letter stays in its token and fails the strtod check.
  std::regex const token(R"re([^\s,MLZ]+)re");
  int numbers = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), attribute), end; it != end; ++it) {
    // A named copy, because the inner sregex_iterator keeps iterators into the string it walks; a
    // temporary would be gone after the loop's initialisation.
    std::string const value = (*it)[2];
    for (std::sregex_iterator t(value.begin(), value.end(), token); t != end; ++t) {
      std::string const text = t->str();
      char* stop = nullptr;
      double const number = std::strtod(text.c_str(), &stop);
      // strtod must consume the whole token, so "12px" fails. It also accepts "nan" and "inf" as
      // numbers, which is why isfinite is asked separately. A failed ASSERT leaves only this
      // function; CheckSvg goes on.
      ASSERT_TRUE(stop != text.c_str() && *stop == '\0') << (*it)[1] << "=\"" << value << "\": " << text;
      ASSERT_TRUE(std::isfinite(number)) << (*it)[1] << "=\"" << value << "\"";
      ++numbers;
    }
  }
  // Without a lower bound, a picture in which the regex matched nothing would pass.
  EXPECT_GT(numbers, 20);
}

// The JSON held by the page's <script type="application/json" id="...">.
nlohmann::json Embedded(std::string const& page, std::string const& id) {
  std::string const open = "<script type=\"application/json\" id=\"" + id + "\">";
  std::size_t const begin = page.find(open);
  // Gives a JSON null, whose size() is 0, so a comparison with the number of trace lines fails.
  if (begin == std::string::npos) return nullptr;
  // The first closing tag ends the block, which relies on the embedded JSON having its own `<` and
  // `>` escaped, as the "Escaped" case of LinesCase shows.
  std::size_t const end = page.find("</script>", begin);
  return nlohmann::json::parse(page.substr(begin + open.size(), end - begin - open.size()));
}

class PicturesTest : public QORHostTest {
 protected:
  // Writes the SVG of `scenario` and checks it with xmllint and rsvg-convert;
  // gives the rendered pixels.
  std::vector<Rgba> CheckSvg(std::string const& scenario) {
    fs::path const scratch = replay_test::ScratchDirectory();
    ReplayOutput const output = ReplayScenarioText(scenario, ReplayOptions{});
    ExpectFiniteNumbers(output.svg);
    fs::path const svg = scratch / "scene.svg";
    fs::path const png = scratch / "scene.png";
    replay_test::WriteText(svg, output.svg);
    // EXPECT rather than ASSERT here and below: googletest's fatal assertions return without a
    // value, which a function returning pixels cannot do.
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(svg.string())), 0) << "xmllint refuses " << svg;
    EXPECT_EQ(RunCommand("rsvg-convert -o " + ShellQuote(png.string()) + " " + ShellQuote(svg.string())), 0);
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels = ReadPng(png, width, height);
    EXPECT_GE(width, 300);
    EXPECT_GE(height, 300);
    return pixels;
  }
};

TEST_F(PicturesTest, DemoSvgRendersTheSceneAndTheRubberBand) {
  std::vector<Rgba> const pixels = CheckSvg(std::string(DemoScenarioText()));
  ASSERT_FALSE(pixels.empty());
  int const white = CountNear(pixels, {255, 255, 255, 255}, 2);
  // Multiplies before dividing to stay in integers: of 90000 pixels, fewer than 88200 may be
  // white.
  EXPECT_LT(white, static_cast<int>(pixels.size()) * 98 / 100) << "the picture is blank";
  EXPECT_GT(CountNear(pixels, {0x8a, 0x8f, 0x98, 255}, 12), 200) << "no route drawn";
  // The accepted ranges keep the colours apart: blue runs from 162 to 222 for the rubber band but
  // from 20 to 80 for the origin arrow, so neither can be counted as the other.
  EXPECT_GT(CountNear(pixels, {0x15, 0x65, 0xc0, 255}, 30), 200) << "no rubber band drawn";
  EXPECT_GT(CountNear(pixels, {0x2e, 0x7d, 0x32, 255}, 30), 50) << "no origin arrow drawn";
}

// JSON has no literal for NaN or infinity, so the scenario spells them as strings. 1e300 is finite
// as a double but too large for a float. The ordinary points beside them still have to give a
// picture that passes CheckSvg.
TEST_F(PicturesTest, NonFiniteAndFarPointsAreLeftOut) {
  std::vector<Rgba> const pixels = CheckSvg(R"({
    "host": {"window": "schematic"},
    "scene": {"routes": [{"id": "r", "points": [[0, 0], ["NaN", 5], [1e300, 0], [40, 40]]}],
              "ports": [{"id": "p", "position": ["Infinity", 0]}]},
    "script": [{"op": "construct"},
               {"op": "setOrigin", "x": "NaN", "y": 0, "viewMode": 0, "firstPoint": 0, "object": null, "add": 1},
               {"op": "pointer", "event": "indication", "at": ["-Infinity", 3e38]},
               {"op": "pointer", "event": "indication", "at": [10, 10]}]})");
  EXPECT_FALSE(pixels.empty());
}

TEST_F(PicturesTest, PageIsSelfContainedAndCarriesTheTrace) {
  ReplayOutput const output = ReplayScenarioText(DemoScenarioText(), ReplayOptions{});
  std::string const& page = output.html;
  // Plain http is absent from this list because the SVG namespace name contains it; the loop below
  // allows exactly that one string.
  for (char const* outside : {"src=", "href=", "<link", "url(", "@import", "https:"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  std::regex const http("http://[^\"'\\s]*");
  for (std::sregex_iterator it(page.begin(), page.end(), http), end; it != end; ++it) {
    EXPECT_EQ(it->str(), "http://www.w3.org/2000/svg");
  }
  nlohmann::json const embedded = Embedded(page, "trace-data");
  std::vector<std::string> const lines = replay_test::Lines(output.trace);
  // Fatal, because the loop below indexes `embedded` by trace line. Both sides are compared as
  // parsed JSON, so the page may escape characters differently from the trace.
  ASSERT_EQ(embedded.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(embedded[i], nlohmann::json::parse(lines[i]));
  nlohmann::json const data = Embedded(page, "page-data");
  ASSERT_EQ(data["pointers"].size(), lines.size()) << "a pointer, or null, for every step";
  // The demo's first pointer step (the fourth) reads its indication at (212, 118).
  EXPECT_EQ(data["pointers"][3], nlohmann::json({212.0, 118.0}));
  EXPECT_TRUE(data["pointers"][0].is_null());
  EXPECT_GT(data["unit"].get<double>(), 0.0);
  for (char const* part : {"id=\"step-layer\"", "id=\"why-layer\"", "id=\"why-list\"", "id=\"expected-file\""}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

// When the rubber band grows with the steps, a picture per step in the page,
// or every point repeated on every trace line, grows with their square.
TEST_F(PicturesTest, OutputGrowsWithTheStepsNotTheirSquare) {
  std::size_t pages[2] = {0, 0};
  std::size_t traces[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    std::string script = R"({"op": "construct"})";
    // 120 steps, then 240. Output linear in the steps at most about doubles, since any fixed part
    // lowers the ratio, while a dominant quadratic part pushes it towards 4; the limit of 2.3 lies
    // between.
    for (int i = 0; i < 120 * (k + 1); ++i) {
      // x moves by 3.5 each step (10.25, 13.75, ...), so no two steps set the same origin.
      script += R"(, {"op": "setOrigin", "x": )" + std::to_string(10.25 + 3.5 * i) + R"(, "y": )" +
                std::to_string(i % 7) + R"(, "viewMode": 0, "firstPoint": 0, "object": null, "add": 1})";
    }
    ReplayOutput const output =
        ReplayScenarioText(R"({"host": {"window": "schematic"}, "script": [)" + script + "]}", ReplayOptions{});
    pages[k] = output.html.size();
    traces[k] = output.trace.size();
  }
  EXPECT_LT(static_cast<double>(pages[1]), 2.3 * static_cast<double>(pages[0])) << pages[0] << " then " << pages[1];
  EXPECT_LT(static_cast<double>(traces[1]), 2.3 * static_cast<double>(traces[0])) << traces[0] << " then " << traces[1];
}

TEST_F(PicturesTest, TextFromTheScenarioIsEscaped) {
  ReplayOutput const output = ReplayScenarioText(R"({
    "name": "<script>alert(1)</script>", "description": "a & b",
    "scene": {"routes": [{"id": "</script><b>\u0001", "points": [[0, 0], [10, 0]]}]},
    "script": [{"op": "construct", "note": "</script>"}]})",
                                                 ReplayOptions{});
  EXPECT_EQ(output.html.find("<script>alert"), std::string::npos);
  EXPECT_EQ(output.html.find("<b>"), std::string::npos);
  EXPECT_EQ(output.svg.find("<b>"), std::string::npos);
  EXPECT_NE(output.html.find("a &amp; b"), std::string::npos);
  fs::path const svg = replay_test::ScratchDirectory() / "escaped.svg";
  replay_test::WriteText(svg, output.svg);
  EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(svg.string())), 0);
}

// The trace's lines as the page's array, from text cut anywhere: a line
// that only a later piece ends, an empty line, and the newline that ends
// the text, which starts no line.
struct LinesCase {
  // Becomes the test's name through the suite's name generator, so it may hold only letters and
  // digits, and must be unique in the table.
  char const* name;
  char const* jsonl;
  // Compared as text and not parsed, so it need not be valid JSON: an empty line leaves an empty
  // place, as in "[1,,2]".
  char const* array;
};

class ScriptLinesTest : public QORHostTestWithParam<LinesCase> {};

TEST_P(ScriptLinesTest, AreTheSameWhereverThePiecesAreCut) {
  std::string const jsonl = GetParam().jsonl;
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, jsonl.size() + 1}) {
    SCOPED_TRACE(piece);
    // Starts non-empty to show that Add and Close append to the page instead of replacing it.
    std::string page = "head";
    ScriptLines lines;
    // substr shortens the last piece. The 16 characters of "TwoLines" cut by 5 arrive as 5, 5, 5
    // and 1, with the first newline inside the second piece and the last one alone. For an empty
    // text Add is not called, and Close alone must give "[]".
    for (std::size_t at = 0; at < jsonl.size(); at += piece) lines.Add(std::string_view(jsonl).substr(at, piece), page);
    lines.Close(page);
    EXPECT_EQ(page, "head" + std::string(GetParam().array));
  }
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinesCase; without it a failure would print the struct's raw bytes.
void PrintTo(LinesCase const& c, std::ostream* os) { *os << c.name; }

// Commas stand between lines, one fewer than there are lines: "\n\n3\n" has three lines and two
// commas, while "\n" is a single empty line and has none.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLinesTest,
    testing::Values(LinesCase{"Empty", "", "[]"}, LinesCase{"OnlyANewline", "\n", "[]"},
                    LinesCase{"TwoLines", "{\"a\":1}\n{\"b\":2}\n", "[{\"a\":1},{\"b\":2}]"},
                    LinesCase{"LastUnended", "{\"a\":1}\n{\"b\":2}", "[{\"a\":1},{\"b\":2}]"},
                    LinesCase{"EmptyBetween", "1\n\n2\n", "[1,,2]"}, LinesCase{"EmptyLast", "1\n\n", "[1,]"},
                    LinesCase{"EmptyFirst", "\n\n3\n", "[,,3]"},
                    LinesCase{"Escaped", "\"</script>&\"\n", "[\"\\u003c/script\\u003e\\u0026\"]"}),
    [](testing::TestParamInfo<LinesCase> const& testCase) { return std::string(testCase.param.name); });

// A sink that hands the trace back a few bytes at a time, as a file read in
// pieces would, and counts how often the page was written to.
class PieceSink final : public ReplaySink {
 public:
  // `piece` must be above 0, or the loop in ReadTrace would not advance.
  explicit PieceSink(std::size_t piece) : _piece(piece) {}
  void Trace(std::string_view bytes) override {
    trace += bytes;
    ++traceWrites;
  }
  void Svg(std::string_view bytes) override { svg += bytes; }
  void Page(std::string_view bytes) override { page += bytes; }
  // The views point into `trace` itself, so the callback must not cause a call to Trace, which
  // could reallocate the string under them.
  void ReadTrace(std::function<void(std::string_view piece)> const& piece) override {
    for (std::size_t at = 0; at < trace.size(); at += _piece) piece(std::string_view(trace).substr(at, _piece));
  }

  std::string trace, svg, page;
  std::size_t traceWrites = 0;

 private:
  std::size_t _piece;
};

class ReplayIntoSinkTest : public QORHostTest {};

// What a replay streams is, byte for byte, what it gives in memory, the
// trace handed over a line at a time as each step ends.
TEST_F(ReplayIntoSinkTest, GivesTheBytesOfTheReplayInMemory) {
  std::string const grow =
      R"({"host": {"window": "schematic"}, "script": [{"op": "construct"}, )"
      R"({"op": "setOrigin", "x": 10.5, "y": 7.75, "viewMode": 0, "firstPoint": 1, "object": null, "add": 1}, )"
      R"({"op": "pointer", "event": "indication", "at": [31.5, 9.25], "over": null}, )"
      R"({"op": "setOrigin", "x": 40.25, "y": 3.5, "viewMode": 0, "firstPoint": 0, "object": null, "add": 1}]})";
  for (std::string const& text : {std::string(DemoScenarioText()), grow}) {
    for (bool const journal : {false, true}) {
      ReplayOutput const expected = ReplayScenarioText(text, ReplayOptions{journal});
      // Pieces of 3 bytes cut through the middle of trace lines; 4096 hands over far larger
      // stretches at once.
      for (std::size_t piece : {std::size_t{3}, std::size_t{4096}}) {
        SCOPED_TRACE(std::to_string(piece) + (journal ? " with the journal" : ""));
        PieceSink sink(piece);
        ReplaySummary const summary = ReplayScenarioInto(ParseScenario(text), ReplayOptions{journal}, sink);
        EXPECT_EQ(sink.trace, expected.trace);
        EXPECT_EQ(sink.svg, expected.svg);
        EXPECT_EQ(sink.page, expected.html);
        EXPECT_EQ(summary.steps, expected.steps);
        EXPECT_EQ(summary.breaches, expected.breaches);
        // Equal bytes alone would not show when the trace was handed over: joining two lines in
        // one write, or splitting one, changes this count.
        EXPECT_EQ(sink.traceWrites, replay_test::Lines(expected.trace).size());
      }
    }
  }
}

}  // namespace
}  // namespace replay
