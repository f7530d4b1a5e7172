#pragma once

#include <functional>

// Ends the run after a whole-ledger operation: every window's run returns and the program
// ends with the status. A test replaces it to stay alive.
namespace ProgramExit
{

using Hook = std::function<void(int status)>;
Hook setHook(Hook hook);

void endRun(int status);

} // namespace ProgramExit
