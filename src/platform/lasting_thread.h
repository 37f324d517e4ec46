#pragma once

// A thread that lives as long as the program. A child started from a thread is killed when that
// thread ends (it asks the kernel for its parent's death signal, and the kernel means the parent
// thread), so a process that must outlive the thread that wants it started — a brain kept
// between the games of a match, whose players come and go — is started here. Any thread.

#include <functional>

namespace korvane {

// Runs fn on the lasting thread and returns once it has run.
void RunOnLastingThread(const std::function<void()>& fn);

} // namespace korvane
