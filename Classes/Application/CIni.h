// INI files for the INI extension object and the high-score table. One file is current at a time,
// held as its lines; values are answered and changed in place, and the file is written back whole
// when another file becomes current or when its owner asks, if its lines changed. Sections, keys
// and file names match without regard to case. The objects of an application that name one file
// share its lines, so that each write keeps the others' changes: a file in Documents is known by
// its identity (device and inode) and the path its name leads to, which every spelling of its name
// and every symbolic link to it share; a hard link is a name of its own, which keeps its writes.
// Lines whose write failed outlive the objects that held them, until a write succeeds or the
// application ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ByteBuffer;
class CRunApp;

// The lines of a file, and whether they changed since they were read or last written. The lines are
// stretches of one text: a file's text as read, each line end a line feed, and after it the lines
// stored since, each followed by a line feed. A line that fits where the one it replaces stands is
// written there; the text is packed again once more of it is dropped lines than kept ones.
class CIniLines {
public:
    int32_t size() const { return static_cast<int32_t>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    // The line; empty for an index outside the list. Valid until the lines next change.
    std::u16string_view get(int32_t index) const {
        if (index < 0 || index >= size()) return {};
        const Span& line = lines_[static_cast<size_t>(index)];
        return {text_.data() + line.start, line.length};
    }
    void add(std::u16string_view line) { addIndex(size(), line); }
    // Inserts before the index (clamped to 0..size).
    void addIndex(int32_t index, std::u16string_view line);
    // Replaces the line; storing the text it already holds is no change.
    void set(int32_t index, std::u16string_view line);
    // Removes the lines from..to-1 (clamped to the list).
    void removeRange(int32_t from, int32_t to);
    void removeIndex(int32_t index) { removeRange(index, index + 1); }
    // No lines, and no change pending: a file just read.
    void clear();

    // The lines of a text split at line feeds and the other line and paragraph separators (VT, FF,
    // NEL, U+2028, U+2029), carriage returns dropped; every piece is a line. No change is pending.
    void assignSplitting(std::u16string_view text);
    // The same, the text itself becoming the lines' storage rather than copied.
    void adoptSplitting(std::u16string&& text);
    // The same for bytes all below 0x80, each byte its character.
    void assignSplittingAscii(std::span<const uint8_t> bytes);
    using ByteSink = std::function<bool(std::span<const uint8_t>)>;
    // The lines joined with "\n", as UTF-8: handed to the sink a block at a time; false as soon as
    // the sink answers false.
    bool writeUtf8(const ByteSink& sink) const;
    // The same bytes whole.
    std::string joinedUtf8() const;

    // How the file's text is stored: UTF-8 without a byte-order mark (the form of a new file, and
    // of any file read without a mark), or the encoding its mark named.
    enum class Form : uint8_t { Utf8, Utf8Marked, Utf16LE, Utf16BE };
    Form form() const { return form_; }
    void setForm(Form form) { form_ = form; }
    // Bytes after the text that are no part of its encoding (the last byte of a UTF-16 file of an
    // odd count of bytes): written back after it as they were.
    const std::string& trailing() const { return trailing_; }
    void setTrailing(std::string bytes) { trailing_ = std::move(bytes); }
    // The file's bytes: the mark of its form, then the lines joined with "\n" in its encoding, then
    // the trailing bytes; handed to the sink a block at a time, false as soon as the sink answers
    // false.
    bool writeFile(const ByteSink& sink) const;
    std::string fileBytes() const;

    // The lines changed since they were read or last written.
    bool pending() const { return pending_; }
    void written() { pending_ = false; }

private:
    struct Span {
        size_t start, length;
    };
    // Splits the text into the lines, where it stands.
    void splitInPlace();
    // Puts the line at the end of the text, followed by a line feed.
    Span store(std::u16string_view line);
    void dropped(size_t length) { liveChars_ -= std::min(length + 1, liveChars_); }
    // The lines joined with "\n", each run of characters appended to a block in the encoding.
    using Encoder = void (*)(std::string& out, std::u16string_view text);
    bool writeEncoded(const ByteSink& sink, Encoder encode) const;

    std::u16string text_;
    std::vector<Span> lines_;
    size_t liveChars_ = 0;  // characters of the text that lines hold, with a line end each
    bool pending_ = false;
    Form form_ = Form::Utf8;
    std::string trailing_;
};

namespace inifile {
// The lines of one file as the objects on it share them, with where the file stands.
struct SharedFile;
}  // namespace inifile

class CIni {
public:
    // An empty line list and no current file. The files are looked up and written through the
    // application (the root application when none is given).
    explicit CIni(CRunApp* app = nullptr);
    ~CIni();
    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;

    // Makes the file current: the one already current (a name that stands for the same file)
    // stays as it is, with its changes; otherwise the current one is written and the named one
    // taken from the objects that hold it already, or read. Objects share the lines of the file
    // their name finds in Documents (its exact name first, else one in another letter case,
    // however the path is spelt), known by its identity; a name that finds no file there, or
    // finds another file than the one the lines were read from or last written to (it was
    // removed, renamed or replaced meanwhile), shares the lines of any name equal to it without
    // case whose file is no longer where they were.
    void loadIni(std::u16string_view fileName);
    // Writes the current file to its Documents path, whole or not at all, when its lines changed,
    // and before it any file whose write failed when another became current. False when lines are
    // still waiting to be written: a write failed, or was refused since the file there is one that
    // could not be read (such a file is never written over). A file logs one line when its writes
    // start failing and one when one succeeds again.
    bool saveIni();
    int32_t findSection(std::u16string_view section) const;
    int32_t findKey(int32_t start, std::u16string_view key) const;
    std::u16string getPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                           std::u16string_view defaultValue, std::u16string_view fileName);
    // Stores the value; false, with a log line the first time, for a key holding "=" or starting
    // with "[", or a section holding "]": such a line could never be found again.
    bool writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view value, std::u16string_view fileName);
    void deleteItem(std::u16string_view section, std::u16string_view key, std::u16string_view fileName);
    void deleteGroup(std::u16string_view section, std::u16string_view fileName);
    // The lines, each followed by "\n".
    std::u16string description() const;

    // The entries by which the objects of every application find the files they share (a file's
    // identity, each name it was taken under): what the process keeps for them.
    static size_t sharedEntries();
    // The application ends: the lines still waiting for a write of its files are tried a last time,
    // and each file still unwritten is told in one line. A sub-application's go on waiting for the
    // application it runs in.
    static void applicationEnds(CRunApp& owner);

    // The bytes the file is written with.
    std::string contents() const { return lines->fileBytes(); }

    // The current file's lines, shared with the other objects on that file.
    CIniLines& strings() { return *lines; }
    const CIniLines& strings() const { return *lines; }
    // How the bytes of a file that is not plain ASCII become text: the application's encoding guess
    // (null when it cannot read them). Tests put a stricter one in its place.
    using TextDecoder = std::optional<std::u16string> (*)(const ByteBuffer& bytes);
    TextDecoder decodeText;
    std::optional<std::u16string> currentFileName;

private:
    CRunApp* application() const;
    void hold(std::shared_ptr<inifile::SharedFile> file);
    // Reads the file into its lines, which are empty when it is missing, empty, too long or cannot
    // be decoded. A file in Documents that cannot be read or decoded is kept: never written over.
    void readFile(CRunApp& owner, std::u16string_view fileName, inifile::SharedFile& file) const;
    // Writes the current file before another becomes current; lines it fails for are kept.
    void saveBeforeSwitch();
    // Writes the lines to the file name's Documents path; false when the write failed or was
    // refused.
    // Tries the application's waiting lines again but the held ones (which their object writes); the
    // last time, what still fails is told and let go.
    static void retryWaiting(CRunApp& owner, bool last, const inifile::SharedFile* held);
    static bool writeLines(CRunApp& owner, std::u16string_view fileName, const std::shared_ptr<inifile::SharedFile>& file);

    CRunApp* app = nullptr;
    std::shared_ptr<inifile::SharedFile> shared;
    CIniLines* lines = nullptr;  // the shared file's lines
    // Files whose write failed when another file became current, with their lines: kept, so that
    // the lines stay shared with the objects naming the file and are written at the next save.
    struct Unsaved {
        std::u16string fileName;
        std::shared_ptr<inifile::SharedFile> file;
    };
    std::vector<Unsaved> unsaved;
    bool bRefusedLogged = false;
};
