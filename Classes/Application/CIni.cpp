#include "CIni.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

// Sections and keys match without regard to case: names of plain ASCII, the most of them, by their
// letters alone, any other by the full case folding (where a character beyond ASCII may fold to
// letters of ASCII).
bool sameName(std::u16string_view a, std::u16string_view b) {
    auto ascii = [](std::u16string_view name) {
        return std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; });
    };
    if (!ascii(a) || !ascii(b)) return equalsCaseInsensitive(a, b);
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&lower](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The lines of the files objects hold, by the file's key: the objects naming one file, however they
// spell it, share its lines. Entries go with the last object holding them.
std::unordered_map<std::string, std::weak_ptr<CIniLines>>& sharedFiles() {
    static std::unordered_map<std::string, std::weak_ptr<CIniLines>> files;
    return files;
}

// The keys of a file name. A file in Documents is keyed by its path there, found as a write of the
// name finds it: the exact name first, else one in another case. A file not in Documents yet is
// keyed by its cleaned relative path folded, since whichever of its names writes it first, the
// others then find that file; `unwritten` is that key too for a file that is in Documents, since
// lines read before it was written are its lines. A name that stays inside no folder keys as
// given.
struct ShareKeys {
    std::string file, unwritten;
};

ShareKeys shareKeys(const CRunApp& app, std::u16string_view fileName) {
    const std::string base = app.folders.documents + '\0';
    const std::u16string relative = app.getRelativePath(fileName);
    auto clean = platform::cleanRelativePath(textToUtf8(relative));
    if (!clean) return {base + '?' + textToUtf8(relative), {}};
    std::string unwritten = base + 'N' + textToUtf8(foldCaseText(utf8ToText(*clean)));
    if (auto file = app.documentsFile(fileName)) return {base + 'F' + *file, std::move(unwritten)};
    return {unwritten, {}};
}

// The loops over whole files below go a chunk of fixed size at a time, copied through arrays of
// their own, which the compiler turns into a few wide instructions; the rest one at a time.
constexpr size_t CHUNK = 16;

struct ByteScan {
    bool ascii = true;       // every byte below 0x80
    bool otherEnds = false;  // a VT, FF or CR among them
};

ByteScan scanBytes(const uint8_t* bytes, size_t length) {
    // What the chunks hold gathers lane by lane, and the lanes come together once at the end.
    uint8_t any[CHUNK] = {}, others[CHUNK] = {};
    auto scan = [&any, &others](size_t lane, uint8_t b) {
        any[lane] |= b;
        others[lane] |= static_cast<uint8_t>(static_cast<uint8_t>(b - 0x0B) < 3);
    };
    size_t i = 0;
    for (; i + CHUNK <= length; i += CHUNK) {
        uint8_t chunk[CHUNK];
        std::memcpy(chunk, bytes + i, CHUNK);
        for (size_t k = 0; k < CHUNK; k++) scan(k, chunk[k]);
    }
    for (; i < length; i++) scan(0, bytes[i]);
    uint8_t anyAll = 0, othersAll = 0;
    for (size_t k = 0; k < CHUNK; k++) {
        anyAll |= any[k];
        othersAll |= others[k];
    }
    return {anyAll < 0x80, othersAll != 0};
}

void widenBytes(const uint8_t* bytes, size_t length, char16_t* out) {
    size_t i = 0;
    for (; i + CHUNK <= length; i += CHUNK) {
        uint8_t chunk[CHUNK];
        char16_t chars[CHUNK];
        std::memcpy(chunk, bytes + i, CHUNK);
        for (size_t k = 0; k < CHUNK; k++) chars[k] = chunk[k];
        std::memcpy(out + i, chars, sizeof chars);
    }
    for (; i < length; i++) out[i] = bytes[i];
}

// Narrows the characters to bytes; false when one is not ASCII (the bytes are then of no use).
bool narrowChars(const char16_t* chars, size_t length, char* out) {
    char16_t any = 0;
    size_t i = 0;
    for (; i + CHUNK <= length; i += CHUNK) {
        char16_t chunk[CHUNK];
        char bytes[CHUNK];
        std::memcpy(chunk, chars + i, sizeof chunk);
        for (size_t k = 0; k < CHUNK; k++) {
            any |= chunk[k];
            bytes[k] = static_cast<char>(chunk[k]);
        }
        std::memcpy(out + i, bytes, CHUNK);
    }
    for (; i < length; i++) {
        any |= chars[i];
        out[i] = static_cast<char>(chars[i]);
    }
    return any < 0x80;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIniLines

CIniLines::Span CIniLines::store(std::u16string_view line) {
    // A line of the text itself is copied out first: packing or growing the text moves it.
    const std::less<const char16_t*> before;
    if (!line.empty() && !before(line.data(), text_.data()) && before(line.data(), text_.data() + text_.size()))
        return store(std::u16string(line));
    if (text_.size() - liveChars_ > liveChars_ + 4096) {
        std::u16string packed;
        packed.reserve(liveChars_);
        for (Span& kept : lines_) {
            const size_t at = packed.size();
            packed.append(text_, kept.start, kept.length);
            packed += u'\n';
            kept.start = at;
        }
        text_ = std::move(packed);
        liveChars_ = text_.size();
    }
    const Span stored{text_.size(), line.size()};
    text_ += line;
    text_ += u'\n';
    liveChars_ += line.size() + 1;
    return stored;
}

void CIniLines::addIndex(int32_t index, std::u16string_view line) {
    const auto at = static_cast<size_t>(std::clamp(index, 0, size()));
    const Span stored = store(line);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), stored);
    pending_ = true;
}

void CIniLines::set(int32_t index, std::u16string_view line) {
    if (index < 0 || index >= size()) return;
    if (get(index) == line) return;
    pending_ = true;
    Span& kept = lines_[static_cast<size_t>(index)];
    if (line.size() <= kept.length) {
        // It fits where the old line stands (the two may overlap).
        std::char_traits<char16_t>::move(text_.data() + kept.start, line.data(), line.size());
        liveChars_ -= kept.length - line.size();
        kept.length = line.size();
        return;
    }
    const Span stored = store(line);
    dropped(kept.length);
    kept = stored;
}

void CIniLines::removeRange(int32_t from, int32_t to) {
    from = std::clamp(from, 0, size());
    to = std::clamp(to, from, size());
    if (from == to) return;
    for (int32_t i = from; i < to; i++) dropped(lines_[static_cast<size_t>(i)].length);
    lines_.erase(lines_.begin() + from, lines_.begin() + to);
    if (lines_.empty()) {
        text_.clear();
        liveChars_ = 0;
    }
    pending_ = true;
}

void CIniLines::clear() {
    text_.clear();
    lines_.clear();
    liveChars_ = 0;
    pending_ = false;
}

void CIniLines::splitInPlace() {
    // The characters move down over the carriage returns they lose; every line end closes a line
    // and becomes a line feed.
    char16_t* chars = text_.data();
    const size_t length = text_.size();
    size_t written = 0, lineStart = 0;
    for (size_t i = 0; i < length; i++) {
        const char16_t c = chars[i];
        // Most characters are no line end: a few comparisons let them by.
        if (c > 0x0D && c != 0x85 && c != 0x2028 && c != 0x2029) {
            chars[written++] = c;
            continue;
        }
        if (c == u'\r') continue;
        if (isLineEnd(c)) {
            lines_.push_back({lineStart, written - lineStart});
            chars[written++] = u'\n';
            lineStart = written;
            continue;
        }
        chars[written++] = c;
    }
    lines_.push_back({lineStart, written - lineStart});
    text_.resize(written);
    liveChars_ = written + 1;
}

void CIniLines::assignSplitting(std::u16string_view text) { adoptSplitting(std::u16string(text)); }

void CIniLines::adoptSplitting(std::u16string&& text) {
    clear();
    text_ = std::move(text);
    splitInPlace();
}

void CIniLines::assignSplittingAscii(std::span<const uint8_t> bytes) {
    clear();
    const size_t length = bytes.size();
    text_.resize(length);
    widenBytes(bytes.data(), length, text_.data());
    if (scanBytes(bytes.data(), length).otherEnds) {
        splitInPlace();
        return;
    }
    // Line feeds alone end the lines, and the text stands as it is.
    for (size_t start = 0;;) {
        const void* found = start < length ? std::memchr(bytes.data() + start, '\n', length - start) : nullptr;
        const size_t end = found != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes.data()) : length;
        lines_.push_back({start, end - start});
        if (found == nullptr) break;
        start = end + 1;
    }
    liveChars_ = length + 1;
}

namespace {

// Appends the characters as UTF-8: narrowed in place while all are ASCII, through the encoder
// otherwise.
void appendUtf8(std::string& out, std::u16string_view text) {
    const size_t at = out.size();
    out.resize(at + text.size());
    if (narrowChars(text.data(), text.size(), out.data() + at)) return;
    out.resize(at);
    out += textToUtf8(text);
}

// Appends the characters as UTF-16 of the byte order.
template <bool BIG>
void appendUtf16(std::string& out, std::u16string_view text) {
    const size_t at = out.size();
    out.resize(at + text.size() * 2);
    char* bytes = out.data() + at;
    for (char16_t c : text) {
        const auto high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        *bytes++ = BIG ? high : low;
        *bytes++ = BIG ? low : high;
    }
}

constexpr uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr uint8_t kUtf16LEMark[] = {0xFF, 0xFE};
constexpr uint8_t kUtf16BEMark[] = {0xFE, 0xFF};

// The bytes a writer hands its sink, whole.
template <class Write>
std::string gatheredBytes(const Write& write) {
    std::string out;
    write([&out](std::span<const uint8_t> bytes) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    });
    return out;
}

}  // namespace

bool CIniLines::writeUtf8(const ByteSink& sink) const { return writeEncoded(sink, &appendUtf8); }

bool CIniLines::writeFile(const ByteSink& sink) const {
    switch (form_) {
        case Form::Utf8:
            return writeUtf8(sink);
        case Form::Utf8Marked:
            return sink(kUtf8Mark) && writeUtf8(sink);
        case Form::Utf16LE:
            return sink(kUtf16LEMark) && writeEncoded(sink, &appendUtf16<false>);
        case Form::Utf16BE:
            return sink(kUtf16BEMark) && writeEncoded(sink, &appendUtf16<true>);
    }
    return false;
}

std::string CIniLines::fileBytes() const {
    return gatheredBytes([this](const ByteSink& sink) { return writeFile(sink); });
}

bool CIniLines::writeEncoded(const ByteSink& sink, Encoder encode) const {
    // The bytes gather in a block handed on whenever it fills.
    constexpr size_t BLOCK = 16384;
    std::string block;
    block.reserve(BLOCK * 2);
    for (size_t i = 0; i < lines_.size();) {
        if (i > 0) encode(block, u"\n");
        // Lines that follow one another in the text with a line feed between them, as a file's
        // lines stand after a load, go as one run, line feeds and all.
        const size_t start = lines_[i].start;
        size_t end = start + lines_[i].length;
        for (i++; i < lines_.size() && end - start < BLOCK && lines_[i].start == end + 1 && text_[end] == u'\n'; i++)
            end = lines_[i].start + lines_[i].length;
        encode(block, {text_.data() + start, end - start});
        if (block.size() < BLOCK) continue;
        if (!sink({reinterpret_cast<const uint8_t*>(block.data()), block.size()})) return false;
        block.clear();
    }
    return block.empty() || sink({reinterpret_cast<const uint8_t*>(block.data()), block.size()});
}

std::string CIniLines::joinedUtf8() const {
    return gatheredBytes([this](const ByteSink& sink) { return writeUtf8(sink); });
}

// ---------------------------------------------------------------------------------------------
// CIni

CIni::CIni(CRunApp* owner)
    : decodeText(&CRunApp::stringGuessingEncoding), app(owner), lines(std::make_shared<CIniLines>()) {}

CIni::~CIni() = default;

CRunApp* CIni::application() const { return app != nullptr ? app : CRunApp::getRunApp(); }

void CIni::loadIni(std::u16string_view fileName) {
    // The name as it was given last: the same file.
    if (currentFileName && *currentFileName == fileName) return;
    CRunApp* owner = application();
    if (owner == nullptr) {
        if (currentFileName && equalsCaseInsensitive(*currentFileName, fileName)) return;
        saveBeforeSwitch();
        currentFileName = std::u16string(fileName);
        lines = std::make_shared<CIniLines>();
        return;
    }
    auto& files = sharedFiles();
    const ShareKeys keys = shareKeys(*owner, fileName);
    // Lines held under the key of the file before it was written are the file's lines.
    auto takeUnwritten = [&](std::shared_ptr<CIniLines> held) {
        if (auto found = files.find(keys.unwritten); found != files.end() && found->second.lock() == held)
            files.erase(found);
        files[keys.file] = held;
        shareKey = keys.file;
    };
    if (currentFileName && (shareKey == keys.file || (!keys.unwritten.empty() && shareKey == keys.unwritten))) {
        // Another name of the current file.
        if (shareKey != keys.file) takeUnwritten(lines);
        return;
    }
    saveBeforeSwitch();
    currentFileName = std::u16string(fileName);
    for (const std::string* key : {&keys.file, &keys.unwritten}) {
        auto found = key->empty() ? files.end() : files.find(*key);
        if (found == files.end()) continue;
        if (std::shared_ptr<CIniLines> held = found->second.lock()) {
            lines = std::move(held);
            if (key == &keys.file)
                shareKey = keys.file;
            else
                takeUnwritten(lines);
            return;
        }
    }
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    lines = std::make_shared<CIniLines>();
    files[keys.file] = lines;
    shareKey = keys.file;
    readFile(*owner, fileName);
}

namespace {

// The text of UTF-16 bytes of the byte order; nothing for an odd count of bytes.
std::optional<std::u16string> utf16Text(std::span<const uint8_t> bytes, bool big) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t first = bytes[2 * i], second = bytes[2 * i + 1];
        text[i] = static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

bool startsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

void CIni::readFile(CRunApp& owner, std::u16string_view fileName) {
    std::shared_ptr<ByteBuffer> data = owner.loadResourceData(fileName);
    // Lines are counted in 32 bits: a file too long for them is left as it is, like one that cannot
    // be decoded, until the game changes its lines.
    if (data == nullptr || data->length() == 0 || data->length() >= static_cast<size_t>(INT32_MAX)) return;
    // A byte-order mark names the encoding, and the file is written back in it, mark and all.
    std::span<const uint8_t> bytes = data->span();
    for (const auto& [mark, form] : {std::pair{std::span<const uint8_t>(kUtf16LEMark), CIniLines::Form::Utf16LE},
                                     std::pair{std::span<const uint8_t>(kUtf16BEMark), CIniLines::Form::Utf16BE}}) {
        if (!startsWith(bytes, mark)) continue;
        // A mark alone is an empty file, of no lines.
        std::optional<std::u16string> text = utf16Text(bytes.subspan(mark.size()), form == CIniLines::Form::Utf16BE);
        if (text && !text->empty()) lines->adoptSplitting(std::move(*text));
        lines->setForm(form);
        return;
    }
    const bool marked = startsWith(bytes, kUtf8Mark);
    if (marked) {
        data = ByteBuffer::slice(data, std::size(kUtf8Mark), data->length() - std::size(kUtf8Mark));
        lines->setForm(CIniLines::Form::Utf8Marked);
        if (data == nullptr || data->length() == 0) return;
    }
    // Plain ASCII is its own text; anything else goes through the lookup's encoding guess.
    if (scanBytes(data->bytes(), data->length()).ascii) {
        lines->assignSplittingAscii(data->span());
    } else {
        std::optional<std::u16string> text = decodeText != nullptr ? decodeText(*data) : std::nullopt;
        if (text) lines->adoptSplitting(std::move(*text));
    }
}

void CIni::saveBeforeSwitch() {
    saveIni();
    // Lines the write failed for wait, still shared under their file's key, for the next save.
    if (currentFileName && lines->pending() &&
        std::none_of(unsaved.begin(), unsaved.end(), [this](const Unsaved& u) { return u.lines == lines; }))
        unsaved.push_back({*currentFileName, lines});
}

bool CIni::saveIni() {
    CRunApp* owner = application();
    // The files whose write failed at a switch first; lines current again are written below.
    std::erase_if(unsaved, [&](const Unsaved& u) {
        return u.lines == lines || !u.lines->pending() || (owner != nullptr && writeLines(*owner, u.fileName, *u.lines));
    });
    if (!currentFileName || !lines->pending()) return unsaved.empty();
    if (owner == nullptr) return false;
    return writeLines(*owner, *currentFileName, *lines) && unsaved.empty();
}

bool CIni::writeLines(CRunApp& owner, std::u16string_view fileName, CIniLines& written) {
    std::string path = owner.getPathForWriting(fileName);
    if (path.empty()) {
        platform::logFormat("INI file write error: %@", textToUtf8(fileName) + ": not a path inside Documents");
        return false;
    }
    // Written as the lines are encoded, through a temporary file that takes the file's place at
    // the end, so the file is replaced whole or not at all.
    platform::WholeFileWriter writer(path);
    written.writeFile([&writer](std::span<const uint8_t> bytes) { return writer.write(bytes); });
    std::string error;
    if (!writer.commit(&error)) {
        platform::logFormat("INI file write error: %@", error);
        return false;
    }
    written.written();
    return true;
}

int32_t CIni::findSection(std::u16string_view section) const {
    // A given name is trimmed as the file's names are.
    section = trim(section, true);
    for (int32_t i = 0; i < lines->size(); i++) {
        auto name = headerName(lines->get(i));
        if (name && sameName(*name, section)) return i;
    }
    return -1;
}

int32_t CIni::findKey(int32_t start, std::u16string_view key) const {
    key = trim(key, true);
    for (int32_t i = start < 0 ? 0 : start; i < lines->size(); i++) {
        std::u16string_view line = lines->get(i);
        if (isHeader(line)) break;
        auto name = keyName(line);
        if (name && sameName(*name, key)) return i;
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
    // The names are stored as they are found: without the spaces and tabs around them.
    section = trim(section, true);
    key = trim(key, true);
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
