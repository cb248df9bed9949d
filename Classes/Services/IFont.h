// A font object of the text drawing: a font description or a font of the font bank, each making
// its platform font by its own rule.
#pragma once

namespace platform {
class Font;
}

class IFont {
public:
    virtual ~IFont() = default;
    // The platform font; the font object keeps it, the caller only uses it. Null when the system
    // has no font at all.
    virtual platform::Font* createFont() = 0;
};
