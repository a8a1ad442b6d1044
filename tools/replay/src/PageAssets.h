// The replay page's script and style: page.js and page.css beside this
// header, built into the tool.
#pragma once

#include <string_view>

namespace replay {

std::string_view PageScript();
std::string_view PageStyle();

}  // namespace replay
