#include "Log.h"

#include <cstdio>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GVD_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GVD_LEAK_CHECKER 1
#endif
#ifdef GVD_LEAK_CHECKER
// The leak checker passes over what system libraries leave behind; the engine's own leaks are still
// reported. It lives here because every program that links the engine links its log.
// - fontconfig's substitution leaves one pattern unreachable, once per process, whatever is asked.
// - libsndfile leaks the Vorbis state it made when it fails to open some damaged Ogg files (inside
//   its own sf_open_virtual, which answers null and leaves nothing to close).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:vorbis_info_init\nleak:vorbis_comment_init\n";
}
// The runtime does not track the thread-local blocks of dynamically loaded libraries: with this
// system's C library it sizes such a block from the allocator header it expects before it, which
// under the sanitizer's own allocator is not a size, and with an unlucky memory layout the leak
// checker's tracer then scans a wild range and crashes at exit.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace platform {

namespace {
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::string fill(std::string_view text, std::string_view value) {
    std::string out(text);
    for (const char* marker : {"%@", "%i", "%d", "%lu"}) {
        auto pos = out.find(marker);
        if (pos != std::string::npos) {
            out.replace(pos, std::char_traits<char>::length(marker), value);
            break;
        }
    }
    return out;
}
}  // namespace

void logLine(std::string_view line) {
    LogSink& sink = currentSink();
    if (sink) {
        sink(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

LogSink setLogSink(LogSink sink) {
    return std::exchange(currentSink(), std::move(sink));
}

void logFormat(std::string_view fixedText, std::string_view value) {
    logLine(fill(fixedText, value));
}

void logFormat(std::string_view fixedText, long long value) {
    logLine(fill(fixedText, std::to_string(value)));
}

}  // namespace platform
