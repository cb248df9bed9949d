#include "CIni.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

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

}  // namespace

namespace inifile {

// A file's identity: the device and inode of the file a name finds. Two names of one identity are
// one file only where they also lead to one path (see SharedFile::where): a hard link is another
// name of its own, and some volumes (a share spanning several file systems, a union of folders)
// give different files one inode number.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct IdentityHash {
    size_t operator()(const FileIdentity& id) const { return std::hash<uint64_t>()(id.inode ^ (id.device * 0x9E3779B97F4A7C15ull)); }
};

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

// The identity of the regular file at the path (its links followed); nothing when there is none.
std::optional<FileIdentity> identityAt(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return identityOf(status);
}

// The path a name leads to once its symbolic links, "." and doubled slashes are resolved, folded to
// one case (a volume that ignores case finds one file under every spelling); the path as given,
// folded, when it cannot be resolved.
std::string pathLedTo(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string led = resolved != nullptr ? resolved : path;
    std::free(resolved);
    return textToUtf8(foldCaseText(utf8ToText(led)));
}

// The lines of one file as the objects on it share them, and where the file stands.
struct SharedFile {
    SharedFile() = default;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile() {
        if (handle >= 0) ::close(handle);
    }

    CIniLines lines;
    // The Documents path the lines were last read from or written to, the path it leads to, and the
    // identity of the file there then; no identity while no file of theirs is in Documents.
    std::string path, where;
    std::optional<FileIdentity> identity;
    // The file, held open while the lines are shared: some volumes (FAT and exFAT on Linux) number a
    // file afresh when its inode leaves their cache, and an open file keeps its number.
    int handle = -1;
    // A file that could not be read or decoded, and is never written over while it stands there.
    std::optional<FileIdentity> kept;
    bool failing = false;  // the last write failed, and was logged
    std::string lastError;  // why it failed

    // The file is no longer where the lines were read from or written to: another program removed,
    // renamed or replaced it.
    bool displaced() const { return identity && identityAt(path) != identity; }
    // The lines are those of the file at the path, which has the identity.
    bool standsAt(const std::string& other, const FileIdentity& otherIdentity) const {
        return identity == otherIdentity && !displaced() && where == pathLedTo(other);
    }
};

// Lines whose write failed, kept after the last object holding them is gone, with the name they are
// written under: the next object on the file takes them, every save of the application tries them
// again, and the application's end tries them a last time.
struct Waiting {
    CRunApp* app;
    std::string documents;  // the application's Documents folder then
    std::u16string fileName;
    std::shared_ptr<SharedFile> file;
};

// The shared files of the lines objects hold: by the identity of their file in Documents, and by
// every name they were taken under (the cleaned relative path, folded, in its Documents folder).
// Entries go with the last object holding their lines; an identity entry whose file has moved on
// is passed over.
struct SharedFiles {
    std::unordered_multimap<FileIdentity, std::weak_ptr<SharedFile>, IdentityHash> byIdentity;
    std::unordered_multimap<std::string, std::weak_ptr<SharedFile>> byName;
    // The files found unreadable (path and identity), told once each however often they are read.
    std::unordered_set<std::string> toldUnreadable;
    std::vector<Waiting> waiting;

    // The entry of the identity for these lines.
    auto entryOf(const FileIdentity& identity, const std::shared_ptr<SharedFile>& file) {
        auto [from, to] = byIdentity.equal_range(identity);
        auto found = std::find_if(from, to, [&file](const auto& entry) { return entry.second.lock() == file; });
        return found != to ? found : byIdentity.end();
    }
    void place(const std::shared_ptr<SharedFile>& file, std::string path, FileIdentity identity) {
        // Each write gives the file a new identity: the one it leaves goes, or a game that writes
        // one file all along would keep an entry for every write.
        if (file->identity && *file->identity != identity)
            if (auto left = entryOf(*file->identity, file); left != byIdentity.end()) byIdentity.erase(left);
        const bool moved = file->identity != identity || file->path != path;
        file->path = std::move(path);
        file->where = pathLedTo(file->path);
        file->identity = identity;
        if (entryOf(identity, file) == byIdentity.end()) byIdentity.emplace(identity, file);
        if (!moved && file->handle >= 0) return;
        if (file->handle >= 0) ::close(file->handle);
        file->handle = ::open(file->path.c_str(), O_PATH | O_CLOEXEC);
        struct stat status {};
        if (file->handle >= 0 && (::fstat(file->handle, &status) != 0 || identityOf(status) != identity)) {
            ::close(file->handle);
            file->handle = -1;
        }
    }
    void addName(const std::string& name, const std::shared_ptr<SharedFile>& file) {
        auto [from, to] = byName.equal_range(name);
        if (std::none_of(from, to, [&file](const auto& entry) { return entry.second.lock() == file; })) byName.emplace(name, file);
    }
    void dropExpired() {
        std::erase_if(byIdentity, [](const auto& entry) {
            auto held = entry.second.lock();
            return !held || held->identity != entry.first;
        });
        std::erase_if(byName, [](const auto& entry) { return entry.second.expired(); });
    }
};

SharedFiles& sharedFiles() {
    static SharedFiles files;
    return files;
}

// The name of a file as the shared files know it: its cleaned relative path folded, since a file
// not in Documents yet is written, whichever of its names writes first, where the others then
// find it. A name that stays inside no folder is known as given.
std::string nameKey(const CRunApp& app, std::u16string_view fileName) {
    const std::string base = app.folders.documents + '\0';
    const std::u16string relative = app.getRelativePath(fileName);
    auto clean = platform::cleanRelativePath(textToUtf8(relative));
    if (!clean) return base + '?' + textToUtf8(relative);
    return base + 'N' + textToUtf8(foldCaseText(utf8ToText(*clean)));
}

// The shared file of the name: that of the file the name finds in Documents, known by its identity;
// else, under the name, one whose file is not (or no longer) where its lines were read or written,
// which then stands for the file the name finds. Null when no object holds the file's lines.
std::shared_ptr<SharedFile> findShared(const CRunApp& app, std::u16string_view fileName, const std::string& name) {
    SharedFiles& files = sharedFiles();
    std::optional<std::string> present = app.documentsFile(fileName);
    const std::optional<FileIdentity> identity = present ? identityAt(*present) : std::nullopt;
    if (identity) {
        auto [from, to] = files.byIdentity.equal_range(*identity);
        for (auto it = from; it != to; ++it) {
            std::shared_ptr<SharedFile> held = it->second.lock();
            if (held && held->standsAt(*present, *identity)) {
                files.addName(name, held);
                return held;
            }
        }
    }
    auto [from, to] = files.byName.equal_range(name);
    for (auto it = from; it != to; ++it) {
        std::shared_ptr<SharedFile> held = it->second.lock();
        if (!held || (held->identity && !held->displaced())) continue;
        if (identity) files.place(held, *present, *identity);
        return held;
    }
    return nullptr;
}

// The file at the path is the one other lines than these were last read from or written to, and
// still stands there.
bool heldByAnother(const std::string& path, const std::shared_ptr<SharedFile>& file) {
    const std::optional<FileIdentity> identity = identityAt(path);
    if (!identity || identity == file->identity) return false;
    const SharedFiles& files = sharedFiles();
    auto [from, to] = files.byIdentity.equal_range(*identity);
    return std::any_of(from, to, [&](const auto& entry) {
        std::shared_ptr<SharedFile> other = entry.second.lock();
        return other && other != file && other->standsAt(path, *identity);
    });
}

}  // namespace inifile


namespace {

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
    bool written = false;
    switch (form_) {
        case Form::Utf8:
            written = writeUtf8(sink);
            break;
        case Form::Utf8Marked:
            written = sink(kUtf8Mark) && writeUtf8(sink);
            break;
        case Form::Utf16LE:
            written = sink(kUtf16LEMark) && writeEncoded(sink, &appendUtf16<false>);
            break;
        case Form::Utf16BE:
            written = sink(kUtf16BEMark) && writeEncoded(sink, &appendUtf16<true>);
            break;
    }
    return written && (trailing_.empty() || sink({reinterpret_cast<const uint8_t*>(trailing_.data()), trailing_.size()}));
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

CIni::CIni(CRunApp* owner) : decodeText(&CRunApp::stringGuessingEncoding), app(owner) {
    hold(std::make_shared<inifile::SharedFile>());
}

CIni::~CIni() {
    // Lines whose write failed outlive the object: they wait for the next object on their file,
    // the application's next save, or its end.
    CRunApp* owner = application();
    if (owner == nullptr) return;
    std::vector<inifile::Waiting>& waiting = inifile::sharedFiles().waiting;
    auto keep = [&](const std::u16string& fileName, const std::shared_ptr<inifile::SharedFile>& file) {
        if (!file->lines.pending() || !file->failing) return;
        if (std::none_of(waiting.begin(), waiting.end(), [&file](const inifile::Waiting& w) { return w.file == file; }))
            waiting.push_back({owner, owner->folders.documents, fileName, file});
    };
    for (const Unsaved& u : unsaved) keep(u.fileName, u.file);
    if (currentFileName) keep(*currentFileName, shared);
}

void CIni::retryWaiting(CRunApp& owner, bool last, const inifile::SharedFile* held) {
    std::vector<inifile::Waiting>& waiting = inifile::sharedFiles().waiting;
    // Taken out first: a write's log line may lead anywhere, a new object or a save among them.
    std::vector<inifile::Waiting> mine;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->app == &owner && it->file.get() != held) {
            mine.push_back(std::move(*it));
            it = waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (inifile::Waiting& w : mine) {
        // Lines are only ever written where they were meant to go.
        if (w.documents != owner.folders.documents) continue;
        if (!w.file->lines.pending() || writeLines(owner, w.fileName, w.file)) continue;
        if (last) {
            platform::logLine("INI file " + textToUtf8(w.fileName) + " not written at the application's end: " + w.file->lastError);
            continue;
        }
        if (std::none_of(waiting.begin(), waiting.end(), [&w](const inifile::Waiting& o) { return o.file == w.file; }))
            waiting.push_back(std::move(w));
    }
}

void CIni::applicationEnds(CRunApp& owner) {
    std::vector<inifile::Waiting>& waiting = inifile::sharedFiles().waiting;
    if (owner.parentApp != nullptr) {
        // A sub-application ends while the application it runs in (whose Documents it shares) goes
        // on: its lines wait for that one's objects and saves, once per file.
        CRunApp* parent = owner.parentApp;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->app != &owner) {
                ++it;
                continue;
            }
            const auto& file = it->file;
            if (std::any_of(waiting.begin(), waiting.end(), [&](const inifile::Waiting& o) { return o.app == parent && o.file == file; })) {
                it = waiting.erase(it);
            } else {
                it->app = parent;
                ++it;
            }
        }
        return;
    }
    retryWaiting(owner, true, nullptr);
    // Lines left waiting by what the last tries' log lines led to go with the application.
    std::erase_if(inifile::sharedFiles().waiting, [&owner](const inifile::Waiting& w) { return w.app == &owner; });
}

CRunApp* CIni::application() const { return app != nullptr ? app : CRunApp::getRunApp(); }

void CIni::hold(std::shared_ptr<inifile::SharedFile> file) {
    shared = std::move(file);
    lines = &shared->lines;
}

void CIni::loadIni(std::u16string_view fileName) {
    // The name as it was given last: the same file.
    if (currentFileName && *currentFileName == fileName) return;
    CRunApp* owner = application();
    if (owner == nullptr) {
        if (currentFileName && equalsCaseInsensitive(*currentFileName, fileName)) return;
        saveBeforeSwitch();
        currentFileName = std::u16string(fileName);
        hold(std::make_shared<inifile::SharedFile>());
        return;
    }
    const std::string name = inifile::nameKey(*owner, fileName);
    std::shared_ptr<inifile::SharedFile> held = inifile::findShared(*owner, fileName, name);
    // Another name of the current file.
    if (currentFileName && held == shared) return;
    // A write of the current file may make the file the name finds: it is looked up again after.
    const bool writes = lines->pending() || !unsaved.empty();
    saveBeforeSwitch();
    currentFileName = std::u16string(fileName);
    if (writes) held = inifile::findShared(*owner, fileName, name);
    if (held) {
        hold(std::move(held));
        return;
    }
    inifile::SharedFiles& files = inifile::sharedFiles();
    files.dropExpired();
    auto file = std::make_shared<inifile::SharedFile>();
    files.byName.emplace(name, file);
    readFile(*owner, fileName, *file);
    if (file->identity) files.place(file, file->path, *file->identity);
    hold(std::move(file));
}

namespace inifile {

// The text of UTF-16 bytes of the byte order, and the last byte of an odd count alone.
std::u16string utf16Text(std::span<const uint8_t> bytes, bool big, std::string& stray) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t first = bytes[2 * i], second = bytes[2 * i + 1];
        text[i] = static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
    }
    if (bytes.size() % 2 != 0) stray.assign(1, static_cast<char>(bytes.back()));
    return text;
}

bool startsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// A file of Documents read whole, with the identity of the file read.
struct DocumentRead {
    std::shared_ptr<ByteBuffer> bytes;     // null when it could not be read
    std::optional<FileIdentity> identity;  // null when no file is there
    std::string problem;                   // why it could not be read
};

// Lines are counted in 32 bits: a longer file is not read.
constexpr size_t kLongestFile = static_cast<size_t>(INT32_MAX) - 1;

DocumentRead readDocument(const std::string& path) {
    DocumentRead read;
    // Known even when it cannot be opened (no right to read it).
    read.identity = identityAt(path);
    if (!read.identity) return read;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        read.problem = std::strerror(errno);
        return read;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        read.problem = std::strerror(errno);
        ::close(fd);
        return read;
    }
    read.identity = identityOf(status);
    // Known too long from its size, unread; a file growing meanwhile is stopped at the limit.
    if (static_cast<uint64_t>(status.st_size) > kLongestFile) {
        read.problem = "too long";
        ::close(fd);
        return read;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
    uint8_t chunk[65536];
    while (read.problem.empty()) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) read.problem = std::strerror(errno);
        if (n <= 0) break;
        if (bytes.size() + static_cast<size_t>(n) > kLongestFile) read.problem = "too long";
        else bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (read.problem.empty()) read.bytes = ByteBuffer::withBytes(std::move(bytes));
    return read;
}

// Splits the bytes into the lines, in the encoding their byte-order mark names, else as ASCII or
// through the decoder. False when they cannot be decoded: the lines are then empty.
bool decodeInto(CIniLines& lines, const std::shared_ptr<ByteBuffer>& data, CIni::TextDecoder decode) {
    if (data->length() == 0) return true;
    // A byte-order mark names the encoding, and the file is written back in it, mark and all.
    std::span<const uint8_t> bytes = data->span();
    for (const auto& [mark, form] : {std::pair{std::span<const uint8_t>(kUtf16LEMark), CIniLines::Form::Utf16LE},
                                     std::pair{std::span<const uint8_t>(kUtf16BEMark), CIniLines::Form::Utf16BE}}) {
        if (!startsWith(bytes, mark)) continue;
        // A mark alone is an empty file, of no lines. A last byte that makes no character (a cut
        // copy, a line end of one byte appended) is kept as it is.
        std::string stray;
        std::u16string text = utf16Text(bytes.subspan(mark.size()), form == CIniLines::Form::Utf16BE, stray);
        if (!text.empty()) lines.adoptSplitting(std::move(text));
        lines.setForm(form);
        lines.setTrailing(std::move(stray));
        return true;
    }
    std::shared_ptr<ByteBuffer> rest = data;
    if (startsWith(bytes, kUtf8Mark)) {
        rest = ByteBuffer::slice(data, std::size(kUtf8Mark), data->length() - std::size(kUtf8Mark));
        lines.setForm(CIniLines::Form::Utf8Marked);
        if (rest == nullptr || rest->length() == 0) return true;
    }
    // Plain ASCII is its own text; anything else goes through the lookup's encoding guess.
    if (scanBytes(rest->bytes(), rest->length()).ascii) {
        lines.assignSplittingAscii(rest->span());
        return true;
    }
    std::optional<std::u16string> text = decode != nullptr ? decode(*rest) : std::nullopt;
    if (!text) return false;
    lines.adoptSplitting(std::move(*text));
    return true;
}

}  // namespace inifile

void CIni::readFile(CRunApp& owner, std::u16string_view fileName, inifile::SharedFile& file) const {
    std::shared_ptr<ByteBuffer> data;
    std::string problem;
    if (std::optional<std::string> present = owner.documentsFile(fileName)) {
        inifile::DocumentRead read = inifile::readDocument(*present);
        if (read.identity) {
            file.path = *present;
            file.identity = read.identity;
        }
        data = std::move(read.bytes);
        problem = std::move(read.problem);
    }
    // Not in Documents (or gone from it since): Caches, the bundle, the embedded files.
    if (data == nullptr && problem.empty()) data = owner.loadResourceData(fileName);
    if (data != nullptr && !inifile::decodeInto(file.lines, data, decodeText)) {
        file.lines = CIniLines();
        if (file.identity) problem = "its text cannot be decoded";
    }
    if (problem.empty()) return;
    // Its lines are not the file's: the game's changes stay in memory, and the file as it is.
    file.kept = file.identity;
    file.failing = true;
    const std::string told = file.path + '\0' + std::to_string(file.identity ? file.identity->device : 0) + ':' +
                             std::to_string(file.identity ? file.identity->inode : 0);
    if (!inifile::sharedFiles().toldUnreadable.insert(told).second) return;
    platform::logLine("INI file " + textToUtf8(fileName) + " cannot be read (" + problem + "): it is kept as it is, and not written");
}

void CIni::saveBeforeSwitch() {
    saveIni();
    // Lines the write failed for wait, still shared with the objects on their file, for the next save.
    if (currentFileName && lines->pending() &&
        std::none_of(unsaved.begin(), unsaved.end(), [this](const Unsaved& u) { return u.file == shared; }))
        unsaved.push_back({*currentFileName, shared});
}

bool CIni::saveIni() {
    CRunApp* owner = application();
    // Lines that outlived their objects on a failed write are tried again too.
    if (owner != nullptr && !inifile::sharedFiles().waiting.empty()) retryWaiting(*owner, false, shared.get());
    // The files whose write failed at a switch first; lines current again are written below.
    std::erase_if(unsaved, [&](const Unsaved& u) {
        return u.file == shared || !u.file->lines.pending() || (owner != nullptr && writeLines(*owner, u.fileName, u.file));
    });
    if (!currentFileName || !lines->pending()) return unsaved.empty();
    if (owner == nullptr) return false;
    return writeLines(*owner, *currentFileName, shared) && unsaved.empty();
}

bool CIni::writeLines(CRunApp& owner, std::u16string_view fileName, const std::shared_ptr<inifile::SharedFile>& held) {
    inifile::SharedFile& file = *held;
    const std::string name = textToUtf8(fileName);
    std::string error;
    std::string path = owner.folders.documents.empty() ? std::string() : owner.getPathForWriting(fileName);
    // A name whose own file is gone finds a file of the name in another case (where the volume
    // tells case apart): when other lines are that file's, these go to the name as it is spelt,
    // rather than erase the others' at this write and be erased at theirs.
    if (!path.empty() && inifile::heldByAnother(path, held))
        if (auto exact = platform::joinInside(owner.folders.documents, textToUtf8(owner.getRelativePath(fileName)))) path = *exact;
    if (path.empty()) {
        error = name + (owner.folders.documents.empty() ? ": the application has no Documents folder" : ": not a path inside Documents");
    } else if (file.kept && inifile::identityAt(path) == file.kept) {
        error = name + ": the file there could not be read, and is kept as it is";
    } else {
        // Written as the lines are encoded, through a temporary file that takes the file's place at
        // the end, so the file is replaced whole or not at all.
        platform::WholeFileWriter writer(path);
        file.lines.writeFile([&writer](std::span<const uint8_t> bytes) { return writer.write(bytes); });
        if (writer.commit(&error)) error.clear();
        else if (error.empty()) error = name;
    }
    // The log line comes last: whatever it leads to (a sink may name the file again) finds the
    // lines as the write left them.
    if (!error.empty()) {
        const bool told = file.failing;
        file.failing = true;
        file.lastError = error;
        // Tried again every delay while it fails: told once.
        if (!told) platform::logFormat("INI file write error: %@", error);
        return false;
    }
    file.lines.written();
    file.kept.reset();
    // The lines are the file's now, under whatever identity the write gave it.
    if (std::optional<inifile::FileIdentity> identity = inifile::identityAt(path)) inifile::sharedFiles().place(held, path, *identity);
    if (file.failing) {
        file.failing = false;
        platform::logLine("INI file written again: " + name);
    }
    return true;
}

size_t CIni::sharedEntries() {
    const inifile::SharedFiles& files = inifile::sharedFiles();
    return files.byIdentity.size() + files.byName.size();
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
