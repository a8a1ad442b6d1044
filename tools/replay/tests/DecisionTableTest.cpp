// The decision records' one table, held to everything that reads it: each
// sentence names exactly its rule's keys, the page's generated script says
// what the compiler read, the page reads no key the table lacks, the golden
// traces write only the table's keys, texts and notes and use every one of
// them, and the documentation's table lists each rule's keys.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "JsonText.h"
#include "LinkAgentDecision.h"
#include "QORTestFixture.h"
#include "ReplayTestSupport.h"

namespace replay {
namespace {

using replay_test::Lines;
using replay_test::ReadText;

std::filesystem::path const kSourceDir = TOLVARIN_SOURCE_DIR;

class DecisionTableTest : public QORHostTest {};

// A string's text; anything else as JSON.
std::string TextOf(Json const& value) {
  std::string const* text = value.get_ptr<std::string const*>();
  return text != nullptr ? *text : value.dump();
}

// The text of `object`'s member `key`, "" when it has none.
std::string Member(Json const& object, std::string const& key) {
  auto const it = object.find(key);
  return it == object.end() ? std::string() : TextOf(*it);
}

char const* PartName(LinkAgentPart part) { return part == LinkAgentPart::In ? "in" : "out"; }

char const* KindName(LinkAgentValueKind kind) {
  switch (kind) {
    case LinkAgentValueKind::Number: return "Number";
    case LinkAgentValueKind::Integer: return "Integer";
    case LinkAgentValueKind::Flag: return "Flag";
    case LinkAgentValueKind::Text: return "Text";
    case LinkAgentValueKind::Direction: return "Direction";
  }
  return "?";
}

// "rule/part/key" for every key of the table.
std::set<std::string> TableKeys() {
  std::set<std::string> keys;
  for (LinkAgentKeyInfo const& key : kLinkAgentKeys) {
    keys.insert(std::string(LinkAgentInfo(key.rule).name) + "/" + PartName(key.part) + "/" + key.name);
  }
  return keys;
}

// The key references ("in.x", "out.side") and whether a note is named, of a sentence.
std::set<std::string> SentenceReferences(std::string const& sentence) {
  std::set<std::string> references;
  std::regex const reference(R"(\{((in|out)\.[A-Za-z0-9]+|note)[?}])");
  for (auto it = std::sregex_iterator(sentence.begin(), sentence.end(), reference); it != std::sregex_iterator();
       ++it) {
    references.insert((*it)[1]);
  }
  return references;
}

// Each sentence's brackets and braces pair up, and a choice has its two arms.
bool WellFormed(std::string const& sentence) {
  std::string open;
  for (char c : sentence) {
    if (c == '[' || c == '{') open.push_back(c);
    if (c == ']' || c == '}') {
      if (open.empty() || open.back() != (c == ']' ? '[' : '{')) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

TEST_F(DecisionTableTest, EverySentenceNamesExactlyItsRulesKeys) {
  for (std::size_t r = 0; r < std::size(kLinkAgentRules); ++r) {
    LinkAgentRuleInfo const& rule = kLinkAgentRules[r];
    SCOPED_TRACE(rule.name);
    EXPECT_TRUE(WellFormed(rule.sentence)) << rule.sentence;
    std::set<std::string> keys;
    for (LinkAgentKeyInfo const& key : kLinkAgentKeys) {
      if (static_cast<std::size_t>(key.rule) == r) keys.insert(std::string(PartName(key.part)) + "." + key.name);
    }
    std::set<std::string> named = SentenceReferences(rule.sentence);
    named.erase("note");
    EXPECT_EQ(named, keys) << "a sentence must name every key of its rule and no other";
  }
}

TEST_F(DecisionTableTest, TextsAndNotesBelongToTheirRules) {
  std::set<LinkAgentKey> withTexts;
  for (LinkAgentTextInfo const& text : kLinkAgentTexts) {
    SCOPED_TRACE(text.text);
    EXPECT_EQ(LinkAgentInfo(text.key).kind, LinkAgentValueKind::Text);
    EXPECT_STRNE(text.words, "");
    withTexts.insert(text.key);
  }
  for (std::size_t k = 0; k < std::size(kLinkAgentKeys); ++k) {
    if (kLinkAgentKeys[k].kind != LinkAgentValueKind::Text) continue;
    EXPECT_EQ(withTexts.count(static_cast<LinkAgentKey>(k)), 1u) << kLinkAgentKeys[k].name << " has no text";
  }
  EXPECT_STREQ(LinkAgentInfo(LinkAgentNote::None).text, "");
}

// What the build generated for the pages is what the compiler read: the
// script is written by a CMake reading of the same rows.
TEST_F(DecisionTableTest, ThePagesScriptSaysWhatTheCompilerRead) {
  std::string const script = ReadText(TOLVARIN_DECISION_SENTENCES);
  std::size_t const start = script.find('{');
  std::size_t const end = script.rfind('}');
  ASSERT_NE(start, std::string::npos);
  Json const rules = Json::parse(script.substr(start, end - start + 1));
  ASSERT_EQ(rules.size(), std::size(kLinkAgentRules));
  for (LinkAgentRuleInfo const& rule : kLinkAgentRules) {
    SCOPED_TRACE(rule.name);
    ASSERT_TRUE(rules.contains(rule.name));
    Json const& entry = rules.at(rule.name);
    EXPECT_EQ(TextOf(entry.at("sentence")), rule.sentence);
    std::size_t written = entry.at("keys").at("in").size() + entry.at("keys").at("out").size();
    std::size_t keys = 0;
    for (LinkAgentKeyInfo const& key : kLinkAgentKeys) {
      if (std::string(LinkAgentInfo(key.rule).name) != rule.name) continue;
      ++keys;
      EXPECT_EQ(Member(entry.at("keys").at(PartName(key.part)), key.name), KindName(key.kind)) << key.name;
    }
    EXPECT_EQ(written, keys);
  }
  for (LinkAgentTextInfo const& text : kLinkAgentTexts) {
    LinkAgentKeyInfo const& key = LinkAgentInfo(text.key);
    Json const& words = rules.at(LinkAgentInfo(key.rule).name).at("words").at(PartName(key.part)).at(key.name);
    EXPECT_EQ(Member(words, text.text), text.words) << text.text;
  }
}

// The page's own drawing reads record fields as `input.<key>` and
// `output.<key>`: each must be a key some rule writes in that part.
TEST_F(DecisionTableTest, ThePageReadsOnlyKeysTheRecordersWrite) {
  // Every module of the pages' script (tools/replay/src/page) and the playground's own.
  std::string page = ReadText(kSourceDir / "playground/playground.js");
  for (auto const& entry : std::filesystem::directory_iterator(kSourceDir / "tools/replay/src/page")) {
    if (entry.path().extension() == ".js") page += ReadText(entry.path());
  }
  std::set<std::string> written[2];
  for (LinkAgentKeyInfo const& key : kLinkAgentKeys) written[static_cast<int>(key.part)].insert(key.name);
  std::regex const read(R"(\b(input|output)(\.([A-Za-z0-9]+)|\[['"]([A-Za-z0-9]+)['"]\]))");
  int reads = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), read); it != std::sregex_iterator(); ++it) {
    std::string const key = (*it)[3].matched ? (*it)[3].str() : (*it)[4].str();
    int const part = (*it)[1] == "input" ? 0 : 1;
    EXPECT_EQ(written[part].count(key), 1u) << (*it)[1] << "." << key << " is written by no recorder";
    ++reads;
  }
  EXPECT_GT(reads, 10) << "the page's reads were not found: has its style changed?";
}

struct TraceUse {
  std::set<std::string> keys;   // rule/part/key
  std::set<std::string> texts;  // rule/part/key/text
  std::set<std::string> notes;  // rule/note
};

// The records of every golden trace, each checked against the table.
TraceUse GoldenRecords() {
  std::set<std::string> const table = TableKeys();
  std::set<std::string> texts;
  std::set<std::string> textKeys;
  for (LinkAgentTextInfo const& text : kLinkAgentTexts) {
    LinkAgentKeyInfo const& key = LinkAgentInfo(text.key);
    std::string const where = std::string(LinkAgentInfo(key.rule).name) + "/" + PartName(key.part) + "/" + key.name;
    texts.insert(where + "/" + text.text);
    textKeys.insert(where);
  }
  std::set<std::string> notes;
  for (std::size_t n = 1; n < std::size(kLinkAgentNotes); ++n) {
    notes.insert(std::string(LinkAgentInfo(kLinkAgentNotes[n].rule).name) + "/" + kLinkAgentNotes[n].text);
  }
  TraceUse use;
  int files = 0;
  for (auto const& entry : std::filesystem::directory_iterator(kSourceDir / "examples")) {
    std::string const name = entry.path().filename().string();
    if (name.size() < 15 || name.substr(name.size() - 15) != ".expected.jsonl") continue;
    ++files;
    for (std::string const& line : Lines(ReadText(entry.path()))) {
      Json const step = Json::parse(line);
      if (!step.contains("why")) continue;
      for (Json const& record : step.at("why")) {
        std::string const rule = TextOf(record.at("rule"));
        for (char const* part : {"in", "out"}) {
          for (auto const& [key, value] : record.at(part).items()) {
            std::string const where = std::string(rule).append("/").append(part).append("/").append(key);
            EXPECT_EQ(table.count(where), 1u) << name << ": " << where << " is not in the table";
            use.keys.insert(where);
            if (textKeys.count(where) == 0) continue;
            std::string const text = where + "/" + TextOf(value);
            EXPECT_EQ(texts.count(text), 1u) << name << ": " << text << " is not in the table";
            use.texts.insert(text);
          }
        }
        if (!record.contains("note")) continue;
        std::string const note = rule + "/" + TextOf(record.at("note"));
        EXPECT_EQ(notes.count(note), 1u) << name << ": " << note << " is not in the table";
        use.notes.insert(note);
      }
    }
  }
  EXPECT_GT(files, 3);
  return use;
}

// A key no recorder writes would give the page a sentence for nothing and
// the docs a key that never appears; the examples write every one. (Not
// every text: some need a host answer no example gives, such as a box side
// for a value that is not a number.)
TEST_F(DecisionTableTest, TheGoldenTracesWriteOnlyTheTableAndEveryKeyOfIt) {
  TraceUse const use = GoldenRecords();
  for (std::string const& key : TableKeys()) EXPECT_EQ(use.keys.count(key), 1u) << key << " is written by no example";
  EXPECT_GT(use.texts.size(), 20u);
  EXPECT_GT(use.notes.size(), 3u);
}

// The documentation's table: one row per rule, its `in` and `out` columns
// naming the rule's keys.
TEST_F(DecisionTableTest, TheDocumentationListsEachRulesKeys) {
  std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> documented;
  std::regex const row(R"(^\| `([A-Za-z]+)` \|[^|]*\|([^|]*)\|([^|]*)\|$)");
  std::regex const name("`([A-Za-z0-9]+)`");
  auto names = [&](std::string const& cell) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it) {
      found.insert((*it)[1]);
    }
    return found;
  };
  for (std::string const& line : Lines(ReadText(kSourceDir / "docs/decision-records.md"))) {
    std::smatch match;
    if (!std::regex_match(line, match, row)) continue;
    documented[match[1]] = {names(match[2]), names(match[3])};
  }
  ASSERT_EQ(documented.size(), std::size(kLinkAgentRules));
  for (LinkAgentRuleInfo const& rule : kLinkAgentRules) {
    SCOPED_TRACE(rule.name);
    std::set<std::string> keys[2];
    for (LinkAgentKeyInfo const& key : kLinkAgentKeys) {
      if (std::string(LinkAgentInfo(key.rule).name) == rule.name) keys[static_cast<int>(key.part)].insert(key.name);
    }
    ASSERT_EQ(documented.count(rule.name), 1u);
    EXPECT_EQ(documented[rule.name].first, keys[0]);
    EXPECT_EQ(documented[rule.name].second, keys[1]);
  }
}

}  // namespace
}  // namespace replay
