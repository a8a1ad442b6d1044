// `tolvarin-replay diff A.jsonl B.jsonl`: reads two trace files and tells
// where they part (TraceDiff.h compares them).
#pragma once

#include <iosfwd>
#include <string>

namespace replay {

// Exit status kExitOk when the traces are equal, kExitFailure when they part
// (the place on `out`), kExitBadInput for a trace that cannot be read (one
// line on `err`).
int RunTraceDiff(std::string const& first, std::string const& second, std::ostream& out, std::ostream& err);

}  // namespace replay
