// The process-wide crash logger: an uncaught exception or a fatal signal logs "CRASH: ..." and then
// "Stack Trace: ..." with the call stack. It does not recover; the process ends as it would.
#pragma once

namespace platform {

void installCrashLogger();

}  // namespace platform
