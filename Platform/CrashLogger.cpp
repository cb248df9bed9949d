/*
 * Hooks two ways the process can die, uncaught exceptions and four fatal signals, and reports the
 * call stack for each. The terminate path logs through the logger and then aborts; the signal path
 * writes straight to standard error and then lets the signal take its default effect. SIGABRT is
 * not hooked, so that abort does not start a second report.
 */
#include "CrashLogger.h"

#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Log.h"

namespace platform {

namespace {

constexpr int kMaxFrames = 64;

std::string stackSymbols() {
    void* frames[kMaxFrames];
    int n = backtrace(frames, kMaxFrames);
    char** names = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 0; i < n && names != nullptr; i++) {
        if (i > 0) out += "\n";
        out += names[i];
    }
    // One allocation holds both the array and its strings, so only the array is freed; null after
    // a failure is fine here.
    std::free(names);
    return out;
}

void onTerminate() {
    std::string what = "uncaught exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
    }
    logFormat("CRASH: %@", what);
    logFormat("Stack Trace: %@", stackSymbols());
    std::abort();
}

void writeRaw(const char* text) {
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void onSignal(int sig) {
    // Only async-signal-safe calls here.
    writeRaw("CRASH: ");
    writeRaw(sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE" : "SIGILL");
    writeRaw("\nStack Trace: \n");
    void* frames[kMaxFrames];
    int n = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    // The default action goes back first, so the raised signal ends the process instead of
    // entering this handler again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void installCrashLogger() {
    std::set_terminate(onTerminate);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onSignal);
}

}  // namespace platform
