#pragma once
// Where the process looks for DLLs that it loads at run time.

namespace nimbradock::os {

// Windows: DLLs loaded from now on come from the system folder only, never from the program's
// folder, the current directory or PATH, where a planted copy could wait (libraries loaded by a
// full path, such as the webview's loader, are unaffected). Call it first thing in main, before
// anything loads a library. Elsewhere: nothing to do.
void restrict_dll_search_to_system();

} // namespace nimbradock::os
