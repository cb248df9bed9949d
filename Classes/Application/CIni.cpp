#include "CIni.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <unordered_map>

#include "AppFolders.h"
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

// Folders of a file's key: the objects of one application naming one file in any letter case share
// its lines. Keyed by the folder written to and the relative name upper-cased; entries go with the
// last object holding them.
std::unordered_map<std::string, std::weak_ptr<CIniLines>>& sharedFiles() {
    static std::unordered_map<std::string, std::weak_ptr<CIniLines>> files;
    return files;
}

std::string shareKey(const CRunApp& app, std::u16string_view fileName) {
    return app.folders.documents + '\0' + textToUtf8(toUpperText(app.getRelativePath(fileName)));
}

bool isAscii(const uint8_t* bytes, size_t length) {
    uint8_t any = 0;
    for (size_t i = 0; i < length; i++) any |= bytes[i];
    return any < 0x80;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIniLines

void CIniLines::addIndex(int32_t index, std::u16string_view line) {
    const auto at = static_cast<size_t>(std::clamp(index, 0, size()));
    lines_.emplace(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    pending_ = true;
}

void CIniLines::set(int32_t index, std::u16string_view line) {
    if (index < 0 || index >= size()) return;
    std::u16string& kept = lines_[static_cast<size_t>(index)];
    if (kept == line) return;
    kept.assign(line);
    pending_ = true;
}

void CIniLines::removeRange(int32_t from, int32_t to) {
    from = std::clamp(from, 0, size());
    to = std::clamp(to, from, size());
    if (from == to) return;
    lines_.erase(lines_.begin() + from, lines_.begin() + to);
    pending_ = true;
}

void CIniLines::clear() {
    lines_.clear();
    pending_ = false;
}

namespace {

// Splits the characters (bytes of ASCII, or UTF-16 units) into lines at every line end, dropping
// carriage returns.
template <typename Char>
void splitLines(const Char* text, size_t length, std::vector<std::u16string>& lines) {
    lines.reserve(static_cast<size_t>(std::count(text, text + length, Char('\n'))) + 1);
    size_t start = 0;
    bool carriageReturn = false;
    for (size_t i = 0;; i++) {
        // Most characters are no line end: one comparison lets them by.
        while (i < length && text[i] > 0x0D && (sizeof(Char) == 1 || !isLineEnd(static_cast<char16_t>(text[i])))) i++;
        if (i < length && !isLineEnd(static_cast<char16_t>(text[i]))) {
            carriageReturn |= text[i] == u'\r';
            continue;
        }
        std::u16string& line = lines.emplace_back(text + start, text + i);
        if (carriageReturn) std::erase(line, u'\r');
        carriageReturn = false;
        if (i >= length) return;
        start = i + 1;
    }
}

}  // namespace

void CIniLines::assignSplitting(std::u16string_view text) {
    clear();
    splitLines(text.data(), text.size(), lines_);
}

void CIniLines::assignSplittingAscii(std::span<const uint8_t> bytes) {
    clear();
    splitLines(bytes.data(), bytes.size(), lines_);
}

bool CIniLines::writeUtf8(const std::function<bool(std::span<const uint8_t>)>& sink) const {
    // The bytes gather in a block handed on whenever it fills.
    constexpr size_t BLOCK = 16384;
    std::string block;
    block.reserve(BLOCK * 2);
    for (size_t i = 0; i < lines_.size(); i++) {
        if (i > 0) block += '\n';
        // Narrowed in place while all is ASCII; a line beyond goes through the UTF-8 encoder.
        const std::u16string& line = lines_[i];
        const size_t at = block.size();
        block.resize(at + line.size());
        char16_t any = 0;
        for (size_t k = 0; k < line.size(); k++) {
            any |= line[k];
            block[at + k] = static_cast<char>(line[k]);
        }
        if (any >= 0x80) {
            block.resize(at);
            block += textToUtf8(line);
        }
        if (block.size() < BLOCK) continue;
        if (!sink({reinterpret_cast<const uint8_t*>(block.data()), block.size()})) return false;
        block.clear();
    }
    return block.empty() || sink({reinterpret_cast<const uint8_t*>(block.data()), block.size()});
}

std::string CIniLines::joinedUtf8() const {
    std::string out;
    writeUtf8([&out](std::span<const uint8_t> bytes) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// CIni

CIni::CIni(CRunApp* owner)
    : decodeText(&CRunApp::stringGuessingEncoding), app(owner), lines(std::make_shared<CIniLines>()) {}

CIni::~CIni() = default;

CRunApp* CIni::application() const { return app != nullptr ? app : CRunApp::getRunApp(); }

void CIni::loadIni(std::u16string_view fileName) {
    if (currentFileName && equalsCaseInsensitive(*currentFileName, fileName)) return;
    saveIni();
    currentFileName = std::u16string(fileName);
    CRunApp* owner = application();
    if (owner == nullptr) {
        lines = std::make_shared<CIniLines>();
        return;
    }
    auto& files = sharedFiles();
    const std::string key = shareKey(*owner, fileName);
    if (auto found = files.find(key); found != files.end()) {
        if (std::shared_ptr<CIniLines> held = found->second.lock()) {
            lines = std::move(held);
            return;
        }
    }
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    lines = std::make_shared<CIniLines>();
    files[key] = lines;
    readFile(*owner, fileName);
}

void CIni::readFile(CRunApp& owner, std::u16string_view fileName) {
    std::shared_ptr<ByteBuffer> data = owner.loadResourceData(fileName);
    // Lines are counted in 32 bits: a file too long for them is left as it is, like one that cannot
    // be decoded, until the game changes its lines.
    if (data == nullptr || data->length() == 0 || data->length() >= static_cast<size_t>(INT32_MAX)) return;
    // Plain ASCII is its own text; anything else goes through the lookup's encoding guess.
    if (isAscii(data->bytes(), data->length())) {
        lines->assignSplittingAscii(data->span());
        return;
    }
    std::optional<std::u16string> text = decodeText != nullptr ? decodeText(*data) : std::nullopt;
    if (text) lines->assignSplitting(*text);
}

void CIni::saveIni() {
    if (!currentFileName || !lines->pending()) return;
    CRunApp* owner = application();
    if (owner == nullptr) return;
    std::string path = owner->getPathForWriting(*currentFileName);
    if (path.empty()) {
        platform::logFormat("INI file write error: %@", textToUtf8(*currentFileName) + ": not a path inside Documents");
        return;
    }
    // Written as the lines are encoded, through a temporary file that takes the file's place at
    // the end, so the file is replaced whole or not at all.
    platform::WholeFileWriter writer(path);
    lines->writeUtf8([&writer](std::span<const uint8_t> bytes) { return writer.write(bytes); });
    std::string error;
    if (writer.commit(&error))
        lines->written();
    else
        platform::logFormat("INI file write error: %@", error);
}

int32_t CIni::findSection(std::u16string_view section) const {
    for (int32_t i = 0; i < lines->size(); i++) {
        auto name = headerName(lines->get(i));
        if (name && equalsCaseInsensitive(*name, section)) return i;
    }
    return -1;
}

int32_t CIni::findKey(int32_t start, std::u16string_view key) const {
    for (int32_t i = start < 0 ? 0 : start; i < lines->size(); i++) {
        std::u16string_view line = lines->get(i);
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
    std::u16string_view line = lines->get(k);
    std::u16string_view value = trim(line.substr(line.find(u'=') + 1), false);
    return std::u16string(value.empty() ? defaultValue : value);
}

bool CIni::writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view value, std::u16string_view fileName) {
    // A key line ends its key at the first "=" and is no key line when it starts with "["; a header
    // ends its name at the first "]": such names would add a line at every write.
    const bool badKey = key.find(u'=') != std::u16string_view::npos || (!key.empty() && key[0] == u'[');
    if (badKey || section.find(u']') != std::u16string_view::npos) {
        if (!bRefusedLogged)
            platform::logLine("INI: the " + std::string(badKey ? "item" : "group") + " name \"" +
                              textToUtf8(badKey ? key : section) + "\" could never be found again; nothing is written");
        bRefusedLogged = true;
        return false;
    }
    loadIni(fileName);
    std::u16string line(key);
    line += u'=';
    line += value;
    int32_t s = findSection(section);
    if (s < 0) {
        lines->add(u"[" + std::u16string(section) + u"]");
        lines->add(line);
        return true;
    }
    int32_t k = findKey(s + 1, key);
    if (k >= 0) {
        lines->set(k, line);
        return true;
    }
    int32_t next = s + 1;
    while (next < lines->size() && !isHeader(lines->get(next))) next++;
    lines->addIndex(next, line);
    return true;
}

void CIni::deleteItem(std::u16string_view section, std::u16string_view key, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return;
    int32_t k = findKey(s + 1, key);
    if (k < 0) return;
    lines->removeIndex(k);
}

void CIni::deleteGroup(std::u16string_view section, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return;
    int32_t end = s + 1;
    while (end < lines->size() && !isHeader(lines->get(end))) end++;
    lines->removeRange(s, end);
}

std::u16string CIni::description() const {
    std::u16string out;
    for (int32_t i = 0; i < lines->size(); i++) {
        out += lines->get(i);
        out += u'\n';
    }
    return out;
}
