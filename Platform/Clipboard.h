// The system clipboard's text, for the cut, copy and paste of text fields. The Linux one is SDL's
// (the window system's clipboard once a window is open); tests put a double of their own in its place.
#pragma once

#include <string>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text, UTF-8; empty when it holds none.
    virtual std::string text() = 0;
    // Replaces the clipboard's text; false when it cannot be set.
    virtual bool setText(const std::string& utf8) = 0;
};

class SystemClipboard : public Clipboard {
public:
    // Without the video system there is no clipboard: empty, and false.
    std::string text() override;
    bool setText(const std::string& utf8) override;
};

}  // namespace platform
