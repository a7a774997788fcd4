// StartUp.h -- the program from start to exit: toolkit, archive, main window, loop
#pragma once

#include <functional>
#include <string_view>

namespace mendora::shell {

inline constexpr std::string_view kStartAddress = "this://app/corvalen/res_pptx/index.html";

// In this order: start the toolkit and the web engine (no display: one line on
// standard error and exit code 0), open the page archive, create the main
// window, load the start page, show the window normally, run `pump` (the
// event loop) and return its result. When the main window cannot be created
// the program ends with 0 instead of running a loop that nothing could end.
int StartUp(const std::function<int()>& pump);

}  // namespace mendora::shell
