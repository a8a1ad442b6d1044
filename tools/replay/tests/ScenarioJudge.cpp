// Judges scenario texts with the parser, for the schema's agreement check
// (scenario-agreement.py): each line of standard input is one text in hex,
// since a text may hold any byte; each line of standard output is "accept",
// or "refuse" and the parser's message.
#include <iostream>
#include <string>

#include "JsonText.h"
#include "ScenarioError.h"
#include "ScenarioParser.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(std::string const& hex, std::string& text) {
  if (hex.size() % 2 != 0) return false;
  text.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int const high = HexDigit(hex[i]);
    int const low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
  }
  return true;
}

}  // namespace

int main() {
  std::string line;
  std::string text;
  while (std::getline(std::cin, line)) {
    if (!FromHex(line, text)) {
      std::cerr << "scenario_judge: a line that is not hex\n";
      return 2;
    }
    try {
      static_cast<void>(replay::ParseScenario(text));
      std::cout << "accept\n";
    } catch (replay::ScenarioError const& error) {
      std::cout << "refuse " << replay::OneLine(error.what()) << "\n";
    }
  }
  return 0;
}
