#pragma once

#include <functional>
#include <thread>

namespace kelvo {

// Starts a thread that runs `body` at a priority below the caller's, so that a
// long computation there leaves the window thread responsive. Where the system
// does not allow lowering the priority the thread runs at the normal one.
std::thread StartLowPriorityThread(std::function<void()> body);

}  // namespace kelvo
