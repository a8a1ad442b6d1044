// `tolvarin-replay diff A.jsonl B.jsonl`: reads two trace files and tells
// where they part (TraceDiff.h compares them).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "TraceDiff.h"

namespace replay {

// A trace file: a regular file only (a FIFO or a device is refused without
// waiting on it), read in pieces.
class FileTraceLines : public TraceLines {
 public:
  explicit FileTraceLines(std::string const& path);
  ~FileTraceLines() override;
  FileTraceLines(FileTraceLines const&) = delete;
  FileTraceLines& operator=(FileTraceLines const&) = delete;
  bool Next(std::string& line) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Exit status kExitOk when the traces are equal, kExitFailure when they part
// (the place on `out`), kExitBadInput for a trace that cannot be read or is
// not one (one line on `err`, with the file and line).
int RunTraceDiff(std::string const& first, std::string const& second, std::ostream& out, std::ostream& err);

}  // namespace replay
