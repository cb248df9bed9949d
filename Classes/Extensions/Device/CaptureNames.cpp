/*
 * Splits a file name into base, trailing number and extension, and joins them again, so that a
 * caller can change the number in between. Splitting cuts the extension off first, tidies the
 * path, then takes the digits from its end.
 */
#include "Device/CaptureNames.h"

#include <string>

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Joins the parts between slashes, leaving out empty and "." ones: "/a//./b/" gives "/a/b". A ".."
// part is kept as it is.
std::u16string standardizedPath(std::u16string_view path) {
    std::u16string out;
    const bool absolute = !path.empty() && path.front() == u'/';
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find(u'/', start);
        if (slash == std::u16string_view::npos) slash = path.size();
        std::u16string_view part = path.substr(start, slash - start);
        if (!part.empty() && part != u".") {
            if (!out.empty() || absolute) out.push_back(u'/');
            out.append(part);
        }
        start = slash + 1;
    }
    // An absolute path with no parts left, such as "//", is still the root.
    if (out.empty() && absolute) out = u"/";
    return out;
}

CaptureName splitCaptureName(std::u16string_view filename) {
    CaptureName out;
    std::u16string_view base = filename;
    // The last path part, without the slashes that end the name.
    size_t end = filename.size();
    while (end > 0 && filename[end - 1] == u'/') end--;
    const size_t slash = end == 0 ? std::u16string_view::npos : filename.rfind(u'/', end - 1);
    const size_t partStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    const size_t dot = end > partStart ? filename.rfind(u'.', end - 1) : std::u16string_view::npos;
    // A dot in an earlier folder is before partStart and does not count: "a.b/c" has no extension.
    if (dot != std::u16string_view::npos && dot > partStart && dot + 1 < end) {
        out.extension = std::u16string(filename.substr(dot + 1, end - dot - 1));
        base = filename.substr(0, dot);
    }
    out.name = standardizedPath(base);
    size_t first = out.name.size();
    while (first > 0 && isDigit(out.name[first - 1])) first--;
    // No digits at the end: number and digits stay 0, so buildCaptureName writes no number.
    if (first == out.name.size()) return out;
    int64_t value = 0;
    for (size_t i = first; i < out.name.size(); i++) {
        value = value * 10 + (out.name[i] - u'0');
        // Clamping at each digit keeps the 64-bit value from overflowing, however long the run is.
        if (value > INT32_MAX) value = INT32_MAX;
    }
    out.number = static_cast<int32_t>(value);
    const size_t count = out.name.size() - first;
    out.digits = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    // "shots/pic007.png" ends as name "shots/pic", number 7, digits 3 and extension "png".
    out.name.resize(first);
    return out;
}

std::u16string buildCaptureName(const CaptureName& name) {
    std::u16string out = name.name;
    if (name.digits > 0) {
        const std::string text = std::to_string(name.number);
        const size_t width = static_cast<size_t>(name.digits);
        std::u16string digits;
        if (text.size() > width)
            digits.push_back(static_cast<char16_t>(text.back()));
        else
            digits.assign(text.begin(), text.end());
        // Number 8 in width 3 gives "008"; number 10 in width 1 keeps its last digit, "0".
        if (digits.size() < width) out.append(width - digits.size(), u'0');
        out += digits;
    }
    if (!name.extension.empty()) {
        out.push_back(u'.');
        out += name.extension;
    }
    return out;
}
