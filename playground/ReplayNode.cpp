// The replay player under node: replays one scenario file and writes its
// trace to standard output, so that the WebAssembly build can be compared
// byte for byte with the native tool.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Replay.h"
#include "ScenarioError.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: replay-node <scenario.json>\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << argv[1] << ": error: cannot read the scenario\n";
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  try {
    std::cout << replay::ReplayScenarioText(text.str(), replay::ReplayOptions{}).trace;
  } catch (replay::ScenarioError const& error) {
    std::cerr << error.Describe(argv[1]) << "\n";
    return 2;
  } catch (std::exception const& error) {
    std::cerr << argv[1] << ": error: the replay failed: " << error.what() << "\n";
    return 1;
  }
  return std::cout.flush() ? 0 : 1;
}
