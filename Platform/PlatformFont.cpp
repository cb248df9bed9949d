/*
 * Finds font faces through fontconfig and opens them with FreeType at a pixel size. A lookup
 * builds a pattern, lets fontconfig substitute and match it, exchanges the match for the same face
 * in the installed list, and hands that to the cache. The cache answers a font still held by
 * someone or loads a new one with its metrics. It keeps weak references, so a face closes with its
 * last holder. The FreeType library, the fontconfig configuration and the installed list are each
 * set up once, on first use.
 */
#include "PlatformFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

// Owns the FreeType face, so each early return while a font is being opened closes it too.
struct Font::FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

namespace {

// A failed start is remembered as null, and every uncached open then answers null. The library is
// not shut down here, since FT_Done_FreeType would close faces that fonts still hold.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

FcConfig* config() {
    static FcConfig* c = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return c;
}

// Folds only ASCII letters, whatever the locale; other bytes, such as those of UTF-8 names, must
// be equal.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The string fontconfig returns belongs to the pattern, so it is copied and outlives the pattern.
// A missing value gives an empty string.
std::string stringOf(FcPattern* p, const char* object, int n = 0) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || s == nullptr) return std::string();
    return reinterpret_cast<const char*>(s);
}

// An integer the pattern lacks leaves its field at FontFace's default, so a face without a weight
// counts as 80.
FontFace faceOf(FcPattern* p) {
    FontFace f;
    f.file = stringOf(p, FC_FILE);
    FcPatternGetInteger(p, FC_INDEX, 0, &f.index);
    f.family = stringOf(p, FC_FAMILY);
    f.postscriptName = stringOf(p, FC_POSTSCRIPT_NAME);
    for (int n = 0;; n++) {
        FcChar8* s = nullptr;
        if (FcPatternGetString(p, FC_FULLNAME, n, &s) != FcResultMatch || s == nullptr) break;
        f.fullNames.emplace_back(reinterpret_cast<const char*>(s));
    }
    FcPatternGetInteger(p, FC_FONTVERSION, 0, &f.version);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &f.width);
    return f;
}

// The listed face of that file and index, else the one the pattern describes.
FontFace knownFace(FcPattern* p) {
    FontFace f = faceOf(p);
    // A match from fontconfig also carries values merged in from the request, so the listing's own
    // description of the face is preferred.
    for (const FontFace& known : installedFaces())
        if (known.file == f.file && known.index == f.index) return known;
    return f;
}

}  // namespace

// Faces at a size, shared while held.
struct FontCache {
    std::mutex lock;
    std::unordered_map<std::string, std::weak_ptr<Font>> fonts;

    static FontCache& get() {
        // Never deleted, so fonts can still be opened while other static objects are being
        // destroyed.
        static FontCache* cache = new FontCache();
        return *cache;
    }

    std::shared_ptr<Font> open(const FontFace& face, float size) {
        // Only NaN differs from itself, and the clamp would let it through. After both lines -12
        // becomes 12, 0 becomes 1 and 5000 becomes 1024.
        if (!(size == size)) size = 1;
        size = std::clamp(std::fabs(size), 1.0f, 1024.0f);
        std::string key = face.file + "#" + std::to_string(face.index) + "@" + std::to_string(size);
        // Held through the load as well, so two callers cannot both load the same face and size.
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = fonts.find(key); it != fonts.end())
            if (auto shared = it->second.lock()) return shared;
        FT_Library lib = library();
        if (lib == nullptr || face.file.empty()) return nullptr;
        auto handle = std::make_unique<Font::FaceHandle>();
        if (FT_New_Face(lib, face.file.c_str(), face.index, &handle->face) != 0) {
            handle->face = nullptr;
            return nullptr;
        }
        FT_Face ft = handle->face;
        if (FT_IS_SCALABLE(ft)) {
            // FreeType takes the size in 64ths of a point, so 12.5 becomes 800; at 72 dpi a point
            // is a pixel. The width of 0 means the same as the height.
            if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0) return nullptr;
        } else if (ft->num_fixed_sizes > 0) {
            // A bitmap face: its strike nearest to the size.
            int best = 0;
            // On a tie the earlier strike stays: for size 12, strikes of 10 then 14 give 10. The
            // font still reports the size asked for, while its metrics come from the strike.
            for (int i = 1; i < ft->num_fixed_sizes; i++)
                if (std::abs(ft->available_sizes[i].height - size) < std::abs(ft->available_sizes[best].height - size))
                    best = i;
            if (FT_Select_Size(ft, best) != 0) return nullptr;
        } else {
            return nullptr;
        }
        // The constructor is private and open to this friend only, which rules out make_shared.
        std::shared_ptr<Font> font(new Font());
        font->handle_ = std::move(handle);
        font->face_ = face;
        font->size_ = size;
        // Scaled from design units because FreeType rounds a scalable face's size metrics to whole
        // pixels: an ascender of 1900 in 2048 units at size 16 gives 14.84. The other branch reads
        // the strike's metrics, which are in 64ths of a pixel.
        if (FT_IS_SCALABLE(ft) && ft->units_per_EM != 0) {
            float scale = size / static_cast<float>(ft->units_per_EM);
            font->ascender_ = static_cast<float>(ft->ascender) * scale;
            font->lineHeight_ = static_cast<float>(ft->height) * scale;
        } else {
            font->ascender_ = static_cast<float>(ft->size->metrics.ascender) / 64.0f;
            font->lineHeight_ = static_cast<float>(ft->size->metrics.height) / 64.0f;
        }
        if (!(font->lineHeight_ > 0)) font->lineHeight_ = size;
        // Stored only after everything succeeded, so a failed open is tried again next time. This
        // also replaces an expired entry under the same key.
        fonts[key] = font;
        // Entries of fonts no longer held are dropped now and then.
        if (fonts.size() > 64)
            for (auto it = fonts.begin(); it != fonts.end();) it = it->second.expired() ? fonts.erase(it) : std::next(it);
        return font;
    }
};

Font::~Font() = default;

// Tells the style of the face that was opened, not the one requested: a bold lookup that ended on
// a regular face answers false.
bool Font::isBold() const { return handle_ && (handle_->face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool Font::isItalic() const { return handle_ && (handle_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }

const std::vector<FontFace>& installedFaces() {
    static const std::vector<FontFace> faces = [] {
        std::vector<FontFace> list;
        FcPattern* all = FcPatternCreate();
        // faceOf sees only the properties named here; one left out would read as missing for every
        // listed face. The empty pattern above matches all fonts.
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FULLNAME,
                                                FC_FONTVERSION, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
        FcFontSet* set = FcFontList(config(), all, objects);
        if (set != nullptr) {
            for (int i = 0; i < set->nfont; i++) list.push_back(faceOf(set->fonts[i]));
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
        return list;
    }();
    return faces;
}

std::shared_ptr<Font> openFont(const FontFace& face, float size) { return FontCache::get().open(face, size); }

std::shared_ptr<Font> fontOfFamily(std::string_view family, bool bold, bool italic, float size) {
    if (family.empty()) return nullptr;
    // The view need not end in a null byte, which fontconfig's string calls rely on.
    std::string name(family);
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config(), p, FcMatchPattern);
    // The family asked for and its strong aliases (the metric aliases); the generic fallbacks that
    // fontconfig appends are bound weakly.
    std::vector<std::string> accepted;
    FcPatternIter it;
    FcPatternIterStart(p, &it);
    if (FcPatternFindIter(p, &it, FC_FAMILY)) {
        int n = FcPatternIterValueCount(p, &it);
        for (int i = 0; i < n; i++) {
            FcValue v;
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(p, &it, i, &v, &binding) != FcResultMatch) continue;
            if (v.type == FcTypeString && binding != FcValueBindingWeak)
                accepted.emplace_back(reinterpret_cast<const char*>(v.u.s));
        }
    }
    // Fills in the properties still unset, which FcFontMatch expects to be done after the
    // configuration's substitutions.
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config(), p, &result);
    FcPatternDestroy(p);
    if (match == nullptr) return nullptr;
    // FcFontMatch answers the nearest font even when the family is not installed, so the match
    // counts only if one of its family names, which may be several, is an accepted one.
    bool found = false;
    for (int n = 0; !found; n++) {
        FcChar8* s = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, n, &s) != FcResultMatch || s == nullptr) break;
        for (const std::string& a : accepted)
            if (sameName(a, reinterpret_cast<const char*>(s))) found = true;
    }
    std::shared_ptr<Font> font = found ? openFont(knownFace(match), size) : nullptr;
    FcPatternDestroy(match);
    return font;
}

std::shared_ptr<Font> systemFont(float size, bool bold, bool italic) {
    if (auto font = fontOfFamily("Liberation Sans", bold, italic, size)) return font;
    // Also reached when Liberation Sans was found but could not be opened. Here the match is taken
    // whatever its family.
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config(), p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config(), p, &result);
    FcPatternDestroy(p);
    if (match == nullptr) return nullptr;
    // The match must live until knownFace has copied from it; the font keeps nothing of the
    // pattern.
    std::shared_ptr<Font> font = openFont(knownFace(match), size);
    FcPatternDestroy(match);
    return font;
}

}  // namespace platform
