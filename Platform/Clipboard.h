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

// The X clipboard's text, asked of its owner on the display (null: $DISPLAY) as UTF8_STRING, then
// text/plain;charset=utf-8, STRING (Latin-1), TEXT and text/plain, the first it gives, a large one
// in parts; empty when there is no display, no owner or no text.
std::string x11ClipboardText(const char* displayName);

class SystemClipboard : public Clipboard {
public:
    // Without the video system there is no clipboard: empty, and false. On X, a clipboard SDL finds
    // no UTF-8 text in is asked for the older targets.
    std::string text() override;
    bool setText(const std::string& utf8) override;
};

}  // namespace platform
