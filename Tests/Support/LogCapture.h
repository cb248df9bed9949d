// Captures the engine's log lines for the life of the object.
#pragma once

#include <string>
#include <vector>

#include "Log.h"

class LogCapture {
public:
    LogCapture() {
        previous_ = platform::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { platform::setLogSink(previous_); }
    bool contains(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    platform::LogSink previous_;
};
