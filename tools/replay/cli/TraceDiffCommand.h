// `tolvarin-replay diff A.jsonl B.jsonl`: reads two trace files and tells
// where they part (TraceDiff.h compares them).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "TraceDiff.h"

namespace replay {

// A trace file: a regular file only (a FIFO or a device is refused without
// waiting on it), refused at once when larger than kMaxTraceBytes, read in
// pieces; or standard input for the path "-" (kStandardInput), whatever it
// is, refused once it has given more than kMaxTraceBytes.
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

// The diff's exit status for a failure of its own (an allocation refused,
// say): not kExitFailure, which says the traces part.
inline constexpr int kExitInternalFailure = 3;

// Exit status kExitOk when the traces are equal, kExitFailure when they part
// (the place on `out`), kExitBadInput for a trace that cannot be read or is
// not one, or "-" given for both (one line on `err`, with the file and line),
// kExitInternalFailure when the diff itself fails (one line on `err`).
int RunTraceDiff(std::string const& first, std::string const& second, std::ostream& out, std::ostream& err);

// The same for two traces already open, named `firstName` and `secondName`.
int ReportTraceDiff(TraceLines& first, TraceLines& second, std::string const& firstName, std::string const& secondName,
                    std::ostream& out, std::ostream& err);

}  // namespace replay
