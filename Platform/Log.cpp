#include "Log.h"

#include <cstdio>
#include <utility>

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
