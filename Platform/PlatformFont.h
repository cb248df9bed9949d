// Fonts of the system on fontconfig and FreeType: the installed faces with their names, a face at a
// size in pixels (a point is a pixel) with its metrics (PlatformText lays text out in it), the
// lookups by font name, by family and style, and the system font (Liberation Sans).
//
// Faces at a size are shared: asking twice for the same face and size answers the same font while
// someone holds it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// One installed face as fontconfig lists it: its file, its index in the file and its names.
struct FontFace {
    std::string file;
    int index = 0;
    std::string family;            // the first family name
    std::string postscriptName;    // may be empty
    std::vector<std::string> fullNames;
    int version = 0;  // the face's font version (the newer of two equal names wins)
    // Its style as fontconfig gives it: weight (80 regular, 200 bold), slant (0 roman, 100
    // italic, 110 oblique) and width (100 normal, 75 condensed).
    int weight = 80, slant = 0, width = 100;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float size() const { return size_; }
    // Distance from the top of a line to its baseline, and from one line's top to the next's.
    float ascender() const { return ascender_; }
    float lineHeight() const { return lineHeight_; }
    const FontFace& face() const { return face_; }
    bool isBold() const;
    bool isItalic() const;

private:
    friend struct FontCache;
    Font() = default;
    struct FaceHandle;
    std::unique_ptr<FaceHandle> handle_;
    FontFace face_;
    float size_ = 0, ascender_ = 0, lineHeight_ = 0;
};

// Every installed face, in fontconfig's order (listed once).
const std::vector<FontFace>& installedFaces();
// The face at the size (clamped to 1 to 1024 pixels); null when FreeType cannot open it.
std::shared_ptr<Font> openFont(const FontFace& face, float size);
// The face of that family, or of a metric alias fontconfig gives for it ("Arial" gives Liberation
// Sans), nearest to the weight and slant; null when fontconfig only has a generic fallback for it.
std::shared_ptr<Font> fontOfFamily(std::string_view family, bool bold, bool italic, float size);
// Liberation Sans in its plain, bold or italic face; any face fontconfig gives for sans-serif when
// it is not installed; null only when the system has no font at all.
std::shared_ptr<Font> systemFont(float size, bool bold, bool italic);

}  // namespace platform
