#include "CIni.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>

#include "AppFolders.h"
#include "ByteBuffer.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "Log.h"
#include "StringUtilities.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The loops below over whole files go 16 bytes at a time where the processor has SSE2, and one at a
// time elsewhere; both give the same results.

struct AsciiScan {
    bool ascii = true;       // every byte below 0x80
    size_t lineFeeds = 0;
    bool otherEnds = false;  // a VT, FF or CR
};

AsciiScan scanAscii(const uint8_t* bytes, size_t length) {
    AsciiScan scan;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), lf = _mm_set1_epi8('\n'), vt = _mm_set1_epi8(0x0B),
                  ff = _mm_set1_epi8(0x0C), cr = _mm_set1_epi8('\r');
    __m128i any = zero, others = zero;
    while (i + 16 <= length) {
        // Line feeds are counted in byte lanes, summed before any lane can pass 255.
        __m128i counts = zero;
        for (int block = 0; block < 255 && i + 16 <= length; block++, i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            any = _mm_or_si128(any, v);
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
            others = _mm_or_si128(others, _mm_or_si128(_mm_cmpeq_epi8(v, vt),
                                                       _mm_or_si128(_mm_cmpeq_epi8(v, ff), _mm_cmpeq_epi8(v, cr))));
        }
        __m128i sums = _mm_sad_epu8(counts, zero);
        scan.lineFeeds += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                          static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    scan.ascii = _mm_movemask_epi8(any) == 0;
    scan.otherEnds = _mm_movemask_epi8(others) != 0;
#endif
    for (; i < length; i++) {
        uint8_t b = bytes[i];
        scan.ascii &= b < 0x80;
        scan.lineFeeds += b == '\n';
        scan.otherEnds |= static_cast<uint8_t>(b - 0x0B) < 3;
    }
    return scan;
}

// Widens ASCII bytes to characters; with `lineFeed`, calls it with the index of every line feed, in
// order. The bytes may lie in the second half of the characters' own memory, `out` + length: every
// byte is read before the characters written over it.
template <typename OnLineFeed>
void widenAscii(const uint8_t* bytes, size_t length, char16_t* out, OnLineFeed&& lineFeed) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), lf = _mm_set1_epi8('\n');
    for (; i + 16 <= length; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))); mask != 0; mask &= mask - 1)
            lineFeed(i + static_cast<size_t>(std::countr_zero(mask)));
    }
#endif
    for (; i < length; i++) {
        uint8_t b = bytes[i];
        out[i] = b;
        if (b == '\n') lineFeed(i);
    }
}

// Narrows characters to bytes when all are below 0x80; false (out partly written) when one is not.
bool narrowAscii(const char16_t* chars, size_t length, char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xFF80));
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i + 8));
        any = _mm_or_si128(any, _mm_and_si128(_mm_or_si128(a, b), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    for (; i + 8 <= length; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        any = _mm_or_si128(any, _mm_and_si128(a, high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, a));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
    char16_t rest = 0;
    for (; i < length; i++) {
        rest |= chars[i];
        out[i] = static_cast<char>(chars[i] & 0x7F);
    }
    return rest < 0x80;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CIniLines

void CIniLines::Block::reserve(size_t length) {
    if (length <= capacity_) return;
    std::unique_ptr<char16_t[]> grown(new char16_t[length]);
    if (size_ > 0) std::memcpy(grown.get(), chars_.get(), size_ * sizeof(char16_t));
    chars_ = std::move(grown);
    capacity_ = length;
}

void CIniLines::Block::resize(size_t length) {
    reserve(length);
    size_ = length;
}

void CIniLines::Block::append(const char16_t* chars, size_t length) {
    if (length == 0) return;
    // Grown by half again at least, so that lines stored one by one cost few copies.
    if (size_ + length > capacity_) reserve(std::max(size_ + length, capacity_ + capacity_ / 2 + 16));
    std::memcpy(chars_.get() + size_, chars, length * sizeof(char16_t));
    size_ += length;
}

void CIniLines::Block::release() {
    chars_.reset();
    size_ = capacity_ = 0;
}

CIniLines::Span CIniLines::append(std::u16string_view line) {
    // A line of this block itself is copied out first: packing or growing the block moves it.
    std::less<const char16_t*> before;
    if (!line.empty() && !before(line.data(), text_.data()) && before(line.data(), text_.data() + text_.size())) {
        std::u16string copy(line);
        return append(copy);
    }
    // Pack the block first when most of it is lines no longer held, so that storing the same line
    // again and again does not grow it without end.
    if (text_.size() - liveChars_ > liveChars_ + 4096) {
        Block packed;
        packed.reserve(liveChars_ + line.size());
        for (Span& kept : lines_) {
            size_t at = packed.size();
            packed.append(text_.data() + kept.start, kept.length);
            kept.start = static_cast<uint32_t>(at);
        }
        text_.swap(packed);
    }
    line = line.substr(0, MAX_CHARS - text_.size());
    size_t at = text_.size();
    text_.append(line.data(), line.size());
    liveChars_ += line.size();
    return span(at, line.size());
}

void CIniLines::dropped(size_t length) { liveChars_ -= std::min(length, liveChars_); }

void CIniLines::addIndex(int32_t index, std::u16string_view line) {
    size_t at = static_cast<size_t>(std::clamp(index, 0, size()));
    Span stored = append(line);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), stored);
}

void CIniLines::set(int32_t index, std::u16string_view line) {
    if (index < 0 || index >= size()) return;
    Span stored = append(line);
    Span& kept = lines_[static_cast<size_t>(index)];
    dropped(kept.length);
    kept = stored;
}

void CIniLines::removeRange(int32_t from, int32_t to) {
    from = std::clamp(from, 0, size());
    to = std::clamp(to, from, size());
    for (int32_t i = from; i < to; i++) dropped(lines_[static_cast<size_t>(i)].length);
    lines_.erase(lines_.begin() + from, lines_.begin() + to);
    if (lines_.empty()) clear();
}

void CIniLines::clear() {
    text_.release();
    lines_.clear();
    lines_.shrink_to_fit();
    liveChars_ = 0;
}

void CIniLines::splitInPlace() {
    // The characters move down over the carriage returns and line ends they lose; every line end
    // closes a line.
    char16_t* chars = text_.data();
    const size_t length = text_.size();
    size_t written = 0, lineStart = 0;
    for (size_t i = 0; i < length; i++) {
        char16_t c = chars[i];
        // Most characters are no line end: one comparison lets them by.
        if (c > 0x0D && c != 0x85 && c != 0x2028 && c != 0x2029) {
            chars[written++] = c;
            continue;
        }
        if (c == u'\r') continue;
        if (!isLineEnd(c)) {
            chars[written++] = c;
            continue;
        }
        lines_.push_back(span(lineStart, written - lineStart));
        lineStart = written;
    }
    lines_.push_back(span(lineStart, written - lineStart));
    text_.resize(written);
    liveChars_ = written;
}

void CIniLines::assignSplitting(std::u16string_view source) {
    clear();
    source = source.substr(0, MAX_CHARS);
    text_.resize(source.size());
    std::copy(source.begin(), source.end(), text_.data());
    splitInPlace();
}

bool CIniLines::assignSplittingAscii(const uint8_t* bytes, size_t length) {
    clear();
    AsciiScan scan = scanAscii(bytes, length);
    if (!scan.ascii) return false;
    length = std::min(length, MAX_CHARS);
    text_.resize(length);
    widenSplitting(bytes, length, scan.otherEnds, scan.lineFeeds);
    return true;
}

CIniLines::FileRead CIniLines::assignReadingAscii(int fd, size_t length) {
    clear();
    if (length > MAX_CHARS) return FileRead::Unread;
    // The block is made as long as the text and the bytes go to its second half.
    text_.resize(length);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(text_.data()) + length;
    size_t got = 0;
    while (got < length) {
        ssize_t n = ::read(fd, bytes + got, length - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // The file must end there: one that grew or shrank meanwhile is read again the ordinary way.
    uint8_t more = 0;
    ssize_t past = -1;
    if (got == length) {
        do past = ::read(fd, &more, 1);
        while (past < 0 && errno == EINTR);
    }
    if (past != 0) {
        clear();
        return FileRead::Unread;
    }
    AsciiScan scan = scanAscii(bytes, length);
    if (!scan.ascii) {
        clear();
        return FileRead::NotAscii;
    }
    widenSplitting(bytes, length, scan.otherEnds, scan.lineFeeds);
    return FileRead::Lines;
}

void CIniLines::widenSplitting(const uint8_t* bytes, size_t length, bool otherEnds, size_t lineFeeds) {
    if (otherEnds) {
        widenAscii(bytes, length, text_.data(), [](size_t) {});
        splitInPlace();
        return;
    }
    // Line feeds alone end the lines.
    lines_.reserve(lineFeeds + 1);
    size_t lineStart = 0;
    widenAscii(bytes, length, text_.data(), [this, &lineStart](size_t end) {
        lines_.push_back(span(lineStart, end - lineStart));
        lineStart = end + 1;
    });
    lines_.push_back(span(lineStart, length - lineStart));
    liveChars_ = length;
}

bool CIniLines::writeUtf8(const std::function<bool(std::span<const uint8_t>)>& sink) const {
    // The bytes gather in a small block handed on whenever it fills.
    constexpr size_t BLOCK = 16384;
    uint8_t block[BLOCK];
    size_t used = 0;
    auto flush = [&] {
        bool ok = used == 0 || sink({block, used});
        used = 0;
        return ok;
    };
    bool first = true;
    for (size_t i = 0; i < lines_.size();) {
        // Lines that follow one another in the block with a line feed between them, as a file's
        // lines stand after a load, go as one run, line feeds and all.
        size_t start = lines_[i].start, end = start + lines_[i].length;
        for (i++; i < lines_.size() && lines_[i].start == end + 1 && end < text_.size() && text_[end] == u'\n'; i++)
            end = lines_[i].start + lines_[i].length;
        const char16_t* run = text_.data() + start;
        size_t length = end - start;
        if (!first) {
            if (used == BLOCK && !flush()) return false;
            block[used++] = '\n';
        }
        first = false;
        // Plain ASCII is narrowed into the block as it stands, a piece at a time; a line beyond
        // ASCII goes through the UTF-8 encoder.
        size_t done = 0;
        while (done < length) {
            if (used == BLOCK && !flush()) return false;
            size_t piece = std::min(length - done, BLOCK - used);
            if (narrowAscii(run + done, piece, reinterpret_cast<char*>(block + used))) {
                used += piece;
                done += piece;
                continue;
            }
            // The piece holds a character beyond ASCII: what comes before its line is narrowed as
            // it stands (it fits, being part of the piece), and that line goes through the encoder.
            const char16_t* at = run + done;
            size_t beyond = 0, lineStart;
            while (beyond < piece && at[beyond] < 0x80) beyond++;
            for (lineStart = beyond; lineStart > 0 && at[lineStart - 1] != u'\n'; lineStart--) {
            }
            narrowAscii(at, lineStart, reinterpret_cast<char*>(block + used));
            used += lineStart;
            done += lineStart;
            std::u16string_view rest(run + done, length - done);
            size_t lineEnd = std::min(rest.find(u'\n'), rest.size());
            std::string encoded = textToUtf8(rest.substr(0, lineEnd));
            done += lineEnd;
            if (encoded.size() <= BLOCK - used) {
                std::memcpy(block + used, encoded.data(), encoded.size());
                used += encoded.size();
                continue;
            }
            if (!flush() || !sink({reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()})) return false;
        }
    }
    return flush();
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

CIni::CIni(CRunApp* owner) : decodeText(&CRunApp::stringGuessingEncoding), app(owner) {}

CIni::~CIni() = default;

CRunApp* CIni::application() const { return app != nullptr ? app : CRunApp::getRunApp(); }

void CIni::loadIni(std::u16string_view fileName) {
    if (currentFileName && equalsCaseInsensitive(*currentFileName, fileName)) return;
    saveIni();
    currentFileName = std::u16string(fileName);
    strings.clear();
    bUndecodable = false;
    CRunApp* owner = application();
    if (owner == nullptr) return;
    // A file of the folders is read straight into the lines; an embedded file, and one that cannot
    // be read that way, through the application's lookup.
    std::optional<std::string> path = owner->resourceFilePath(fileName);
    if (path && loadFile(*path)) return;
    std::shared_ptr<ByteBuffer> data = owner->loadResourceData(fileName);
    if (data != nullptr)
        loadBytes(*data);
    else if (path && platform::regularFileExists(*path))
        bUndecodable = true;  // it is there but could not be read: kept as it is, like one not decoded
}

bool CIni::loadFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Gone meanwhile, it is looked up again; there but not to be opened, it is kept as it is.
        if (errno == ENOENT) return false;
        bUndecodable = true;
        return true;
    }
    struct stat status {};
    bool done = false;
    // An empty size may be a file that tells none; it is read the ordinary way.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        auto length = static_cast<uint64_t>(status.st_size);
        if (length >= static_cast<uint64_t>(INT32_MAX)) {
            bUndecodable = true;  // as loadBytes keeps a file too long for the lines
            done = true;
        } else {
            done = strings.assignReadingAscii(fd, static_cast<size_t>(length)) == CIniLines::FileRead::Lines;
        }
    }
    ::close(fd);
    return done;
}

void CIni::loadBytes(const ByteBuffer& data) {
    if (data.length() == 0) return;
    // Lines are counted in 32 bits: a file too long for them is kept as it is, like one that cannot
    // be decoded.
    if (data.length() >= static_cast<size_t>(INT32_MAX)) {
        bUndecodable = true;
        return;
    }
    // Plain ASCII is its own text; anything else goes through the lookup's encoding guess.
    if (strings.assignSplittingAscii(data.bytes(), data.length())) return;
    std::optional<std::u16string> text = decodeText != nullptr ? decodeText(data) : std::nullopt;
    if (!text) {
        bUndecodable = true;
        return;
    }
    strings.assignSplitting(*text);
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
    // Written as the lines are encoded, through a temporary file that takes the file's place at
    // the end, so the file is replaced whole or not at all.
    platform::WholeFileWriter writer(path);
    strings.writeUtf8([&writer](std::span<const uint8_t> bytes) { return writer.write(bytes); });
    std::string error;
    if (!writer.commit(&error)) platform::logFormat("INI file write error: %@", error);
}

int32_t CIni::findSection(std::u16string_view section) const {
    for (int32_t i = 0; i < strings.size(); i++) {
        auto name = headerName(strings.get(i));
        if (name && equalsCaseInsensitive(*name, section)) return i;
    }
    return -1;
}

int32_t CIni::findKey(int32_t start, std::u16string_view key) const {
    for (int32_t i = start < 0 ? 0 : start; i < strings.size(); i++) {
        std::u16string_view line = strings.get(i);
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
    std::u16string_view line = strings.get(k);
    std::u16string_view value = trim(line.substr(line.find(u'=') + 1), false);
    return std::u16string(value.empty() ? defaultValue : value);
}

void CIni::writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view value, std::u16string_view fileName) {
    loadIni(fileName);
    linesChanged();
    std::u16string line(key);
    line += u'=';
    line += value;
    int32_t s = findSection(section);
    if (s < 0) {
        strings.add(u"[" + std::u16string(section) + u"]");
        strings.add(line);
        return;
    }
    int32_t k = findKey(s + 1, key);
    if (k >= 0) {
        strings.set(k, line);
        return;
    }
    int32_t next = s + 1;
    while (next < strings.size() && !isHeader(strings.get(next))) next++;
    strings.addIndex(next, line);
}

void CIni::deleteItem(std::u16string_view section, std::u16string_view key, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return;
    int32_t k = findKey(s + 1, key);
    if (k < 0) return;
    strings.removeIndex(k);
    linesChanged();
}

void CIni::deleteGroup(std::u16string_view section, std::u16string_view fileName) {
    loadIni(fileName);
    int32_t s = findSection(section);
    if (s < 0) return;
    int32_t end = s + 1;
    while (end < strings.size() && !isHeader(strings.get(end))) end++;
    strings.removeRange(s, end);
    linesChanged();
}

std::u16string CIni::description() const {
    std::u16string out;
    for (int32_t i = 0; i < strings.size(); i++) {
        out += strings.get(i);
        out += u'\n';
    }
    return out;
}
