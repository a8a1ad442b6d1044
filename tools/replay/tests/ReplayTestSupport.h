// Small helpers for the replay tool's tests: files, scratch directories and
// outside programs.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace replay_test {

inline std::string ReadText(std::filesystem::path const& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteText(std::filesystem::path const& path, std::string const& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

inline std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A fresh, empty directory for the running test.
inline std::filesystem::path ScratchDirectory() {
  testing::TestInfo const* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::filesystem::path path = std::filesystem::path(REPLAY_SCRATCH_DIR) / name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// Runs a shell command; its exit status, or -1 when it could not run.
inline int RunCommand(std::string const& command) {
  int const status = std::system(command.c_str());
#ifdef _WIN32
  return status;  // the program's exit code itself
#else
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

inline std::string ShellQuote(std::string const& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The example scenarios in the source tree, and their names (without
// ".json"), sorted: the cases of the tests that go over every example.
inline std::filesystem::path ExamplesDirectory() { return std::filesystem::path(TOLVARIN_SOURCE_DIR) / "examples"; }

inline std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(ExamplesDirectory())) {
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace replay_test
