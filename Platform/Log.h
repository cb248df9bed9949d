// The engine's one log sink. Lines go to stderr unless a test installs a sink of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

using LogSink = std::function<void(const std::string& line)>;

// Writes one line (no line end needed) to the current sink.
void logLine(std::string_view line);

// Replaces the sink; an empty function restores stderr. Answers the previous sink.
LogSink setLogSink(LogSink sink);

// Fills the first "%@" or "%i" of a fixed text with the value and logs it.
void logFormat(std::string_view fixedText, std::string_view value);
void logFormat(std::string_view fixedText, long long value);

}  // namespace platform
