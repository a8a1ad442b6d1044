// The replay page's script and style: the page modules (page/ beside this
// header, bundled at build time, after the decision sentences) and
// page.css, built into the tool.
#pragma once

#include <string_view>

namespace replay {

std::string_view PageScript();
std::string_view PageStyle();

}  // namespace replay
