#pragma once
// Hands work from any thread to the toolkit's main thread.

#include <functional>

namespace nimbradock::shell::gtk {

// Runs `task` on the main thread: at once when called there while the run loop owns it, else
// from the run loop's next iteration. Tasks posted after the run loop has ended never run.
void run_on_main_thread(std::function<void()> task);

} // namespace nimbradock::shell::gtk
