#include "CIni.h"

#include <algorithm>

#include "ByteBuffer.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

bool isLineEnd(char16_t c) {
    return c == u'\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::u16string_view trim(std::u16string_view text, bool tabs) {
    auto blank = [tabs](char16_t c) { return c == u' ' || (tabs && c == u'\t'); };
    size_t start = 0, end = text.size();
    while (start < end && blank(text[start])) start++;
    while (end > start && blank(text[end - 1])) end--;
    return text.substr(start, end - start);
}

// The name of a section header line; nothing for any other line.
std::optional<std::u16string_view> headerName(std::u16string_view line) {
    if (line.empty() || line[0] != u'[') return std::nullopt;
    size_t close = line.find(u']', 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1), true);
}

bool isHeader(std::u16string_view line) { return !line.empty() && line[0] == u'[' && line.find(u']', 1) != line.npos; }

// The key of a key line (any non-empty line with "=" that does not start with "["); nothing otherwise.
std::optional<std::u16string_view> keyName(std::u16string_view line) {
    if (line.empty() || line[0] == u'[') return std::nullopt;
    size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) return std::nullopt;
    return trim(line.substr(0, equals), true);
}

}  // namespace

CIni::CIni(CRunApp* owner) : app(owner) {}

CIni::~CIni() { strings.clearRelease(); }

CRunApp* CIni::application() const { return app != nullptr ? app : CRunApp::getRunApp(); }

void CIni::clearLines() { strings.clearRelease(); }

void CIni::splitLines(std::u16string_view text, CArrayList<std::u16string>& lines) {
    auto addLine = [&lines](std::u16string_view piece) {
        auto* line = new std::u16string(piece);
        if (line->find(u'\r') != std::u16string::npos) std::erase(*line, u'\r');
        lines.add(line);
    };
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        // Most characters are no line end: one comparison lets them by.
        if (c > 0x0C && c != 0x85 && c != 0x2028 && c != 0x2029) continue;
        if (!isLineEnd(c)) continue;
        addLine(text.substr(start, i - start));
        start = i + 1;
    }
    addLine(text.substr(start));
}

void CIni::setLines(std::u16string_view text) {
    clearLines();
    splitLines(text, strings);
}

void CIni::loadIni(std::u16string_view fileName) {
    if (currentFileName && equalsCaseInsensitive(*currentFileName, fileName)) return;
    saveIni();
    currentFileName = std::u16string(fileName);
    clearLines();
    bUndecodable = false;
    CRunApp* owner = application();
    if (owner == nullptr) return;
    std::shared_ptr<ByteBuffer> data = owner->loadResourceData(fileName);
    if (data == nullptr || data->length() == 0) return;
    // Plain ASCII is its own text; anything else goes through the lookup's encoding guess.
    const uint8_t* bytes = data->bytes();
    bool ascii = std::all_of(bytes, bytes + data->length(), [](uint8_t b) { return b < 0x80; });
    std::optional<std::u16string> text =
        ascii ? std::u16string(bytes, bytes + data->length()) : CRunApp::stringGuessingEncoding(*data);
    if (!text) {
        bUndecodable = true;
        return;
    }
    setLines(*text);
}

std::string CIni::contents() const {
    size_t total = 0;
    for (const std::u16string* line : strings) total += line->size() + 1;
    std::string out;
    out.reserve(total);
    for (int32_t i = 0; i < strings.size(); i++) {
        if (i > 0) out += '\n';
        const std::u16string& line = *strings.get(i);
        // Plain ASCII lines are copied as they stand; others go through the UTF-8 encoder.
        bool ascii = std::all_of(line.begin(), line.end(), [](char16_t c) { return c < 0x80; });
        if (ascii)
            out.append(line.begin(), line.end());
        else
            out += textToUtf8(line);
    }
    return out;
}

void CIni::saveIni() {
    if (!currentFileName || bUndecodable) return;
    CRunApp* owner = application();
    if (owner == nullptr) return;
    std::string path = owner->getPathForWriting(*currentFileName);
    if (path.empty()) {
        platform::logFormat("INI file write error: %@", textToUtf8(*currentFileName) + ": not a path inside Documents");
        return;
    }
    std::string bytes = contents();
    std::string error;
    if (!platform::writeFileWhole(path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &error))
        platform::logFormat("INI file write error: %@", error);
}

int32_t CIni::findSection(std::u16string_view section) const {
    for (int32_t i = 0; i < strings.size(); i++) {
        auto name = headerName(*strings.get(i));
        if (name && equalsCaseInsensitive(*name, section)) return i;
    }
    return -1;
}

int32_t CIni::findKey(int32_t start, std::u16string_view key) const {
    for (int32_t i = start < 0 ? 0 : start; i < strings.size(); i++) {
        const std::u16string& line = *strings.get(i);
        if (isHeader(line)) break;
        auto name = keyName(line);
        if (name && equalsCaseInsensitive(*name, key)) return i;
    }
    return -1;
}

std::u16string CIni::getPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                             std::u16string_view defaultValue, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return std::u16string(defaultValue);
    int32_t k = findKey(s + 1, key);
    if (k < 0) return std::u16string(defaultValue);
    std::u16string_view line = *strings.get(k);
    std::u16string_view value = trim(line.substr(line.find(u'=') + 1), false);
    return std::u16string(value.empty() ? defaultValue : value);
}

void CIni::writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view value, std::u16string_view fileName) {
    loadIni(fileName);
    linesChanged();
    auto line = std::make_unique<std::u16string>(key);
    *line += u'=';
    *line += value;
    int32_t s = findSection(section);
    if (s < 0) {
        strings.add(new std::u16string(u"[" + std::u16string(section) + u"]"));
        strings.add(line.release());
        return;
    }
    int32_t k = findKey(s + 1, key);
    if (k >= 0) {
        delete strings.get(k);
        strings.set(k, line.release());
        return;
    }
    int32_t next = s + 1;
    while (next < strings.size() && !isHeader(*strings.get(next))) next++;
    strings.addIndex(next, line.release());
}

void CIni::deleteItem(std::u16string_view section, std::u16string_view key, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return;
    int32_t k = findKey(s + 1, key);
    if (k < 0) return;
    strings.removeIndexRelease(k);
    linesChanged();
}

void CIni::deleteGroup(std::u16string_view section, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return;
    int32_t end = s + 1;
    while (end < strings.size() && !isHeader(*strings.get(end))) end++;
    for (int32_t i = end - 1; i >= s; i--) strings.removeIndexRelease(i);
    linesChanged();
}

std::u16string CIni::description() const {
    std::u16string out;
    for (const std::u16string* line : strings) {
        out += *line;
        out += u'\n';
    }
    return out;
}
