#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace kelvo {

// Starts a thread that runs `body` at a priority below the caller's, so that a
// long computation there leaves the window thread responsive. Where the system
// does not allow lowering the priority the thread runs at the normal one.
// Returns nothing when no thread could be had (the system refused one, for
// instance under a tight address-space limit, or the test gate did); `body`
// has not run then.
std::optional<std::thread> StartLowPriorityThread(std::function<void()> body);

// Starts a thread that runs `body` at the caller's own priority (a new thread
// inherits it), for helpers that share the caller's work. Asks the same test
// gate and returns nothing on a refusal, like StartLowPriorityThread.
std::optional<std::thread> StartThreadAtCallerPriority(std::function<void()> body);

// Tests install a gate to make thread creation fail: it is asked before each
// thread is created and a false answer refuses it. An empty gate allows all.
using ThreadCreationGate = std::function<bool()>;
void SetThreadCreationGate(ThreadCreationGate gate);

}  // namespace kelvo
