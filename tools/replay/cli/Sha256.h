// SHA-256 of a byte string, for the stamp the replay tool leaves beside its
// files: it tells the tool's own output from anything else in a directory
// that it is asked to replace.
#pragma once

#include <string>
#include <string_view>

namespace replay {

// The digest as 64 lower-case hex digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view bytes);

}  // namespace replay
