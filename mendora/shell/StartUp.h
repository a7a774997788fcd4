// StartUp.h -- the program from start to exit: toolkit, archive, main window, loop, worker
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mendora::shell {

inline constexpr std::string_view kStartAddress = "this://app/corvalen/res_pptx/index.html";

// In this order: start the toolkit and the web engine (no display: one line on
// standard error and exit code 0); when `file` is given and another instance
// of this user and output folder listens, hand the file to it and end with 0;
// else open the page archive, create the main window, offer it `file`, listen
// for files of later starts, load the start page, show the window normally, run
// `pump` (the event loop); then end the worker (RepairJobs.h), which finishes
// a job under way and empties the workspace, and return pump's result. When
// the main window cannot be created the program ends with 0 instead of running
// a loop that nothing could end.
int StartUp(const std::string& file, const std::function<int()>& pump);

// The abstract socket name of the instance of this user and output folder.
std::string InstanceSocketName();

}  // namespace mendora::shell
