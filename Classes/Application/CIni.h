// INI files for the INI extension object and the high-score table. One file is current at a time,
// held as its lines; values are answered and changed in place, and the file is written back whole
// when another file becomes current or when its owner asks. Sections, keys and file names match
// without regard to case.
#pragma once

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

// The lines of a file, held in one block of text: each line is a stretch of the block, so a file of
// many lines costs a few allocations rather than one per line. A line stored anew goes at the block's
// end; the block is packed again when more of it is dropped lines than kept ones.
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
    void set(int32_t index, std::u16string_view line);
    // Removes the lines from..to-1 (clamped to the list).
    void removeRange(int32_t from, int32_t to);
    void removeIndex(int32_t index) { removeRange(index, index + 1); }
    void clear();

    // The lines of a text split at line feeds and the other line and paragraph separators (VT, FF,
    // NEL, U+2028, U+2029), carriage returns dropped; every piece is a line.
    void assignSplitting(std::u16string_view text);
    // The same for bytes that are all below 0x80, each byte its own character; false (and no lines)
    // when a byte is not.
    bool assignSplittingAscii(const uint8_t* bytes, size_t length);
    // What reading a file into the lines found.
    enum class FileRead { Lines, NotAscii, Unread };
    // Reads `length` bytes from the open file and splits them as assignSplittingAscii does, the
    // bytes read straight into the block and widened where they lie. NotAscii when a byte is not
    // ASCII, Unread when the file cannot be read or does not hold exactly `length` bytes; no lines
    // then.
    FileRead assignReadingAscii(int fd, size_t length);
    // The lines joined with "\n", as UTF-8: handed to the sink a block at a time; false as soon as
    // the sink answers false.
    bool writeUtf8(const std::function<bool(std::span<const uint8_t>)>& sink) const;
    // The same bytes whole.
    std::string joinedUtf8() const;

private:
    // Offsets are 32-bit, so that the list of a large file stays small: the block never holds more
    // than MAX_CHARS characters (a line that would pass it is cut).
    static constexpr size_t MAX_CHARS = UINT32_MAX;
    struct Span {
        uint32_t start, length;
    };
    static Span span(size_t start, size_t length) { return {static_cast<uint32_t>(start), static_cast<uint32_t>(length)}; }
    Span append(std::u16string_view line);
    // Splits the block's text where it stands.
    void splitInPlace();
    // Widens the ASCII bytes into the block, already `length` characters long, and splits it; the
    // bytes may lie in the block's own second half.
    void widenSplitting(const uint8_t* bytes, size_t length, bool otherEnds, size_t lineFeeds);
    void dropped(size_t length);

    // The block's characters. Unlike a string's, the characters a resize adds are left unset, so
    // that a file read into the block is written there once rather than cleared first.
    class Block {
    public:
        char16_t* data() { return chars_.get(); }
        const char16_t* data() const { return chars_.get(); }
        size_t size() const { return size_; }
        char16_t operator[](size_t index) const { return chars_[index]; }
        // Makes the block `length` characters long, keeping those it holds up to there.
        void resize(size_t length);
        void append(const char16_t* chars, size_t length);
        void reserve(size_t length);
        void release();
        void swap(Block& other) noexcept {
            chars_.swap(other.chars_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }

    private:
        std::unique_ptr<char16_t[]> chars_;
        size_t size_ = 0, capacity_ = 0;
    };

    Block text_;
    std::vector<Span> lines_;
    size_t liveChars_ = 0;  // characters of text_ that some line uses
};

class CIni {
public:
    // An empty line list and no current file. The files are looked up and written through the
    // application (the root application when none is given).
    explicit CIni(CRunApp* app = nullptr);
    ~CIni();
    CIni(const CIni&) = delete;
    CIni& operator=(const CIni&) = delete;

    // Makes the file current: the one already current (same name without case) stays as it is,
    // with its changes; otherwise the current one is written and the named one read.
    void loadIni(std::u16string_view fileName);
    // Writes the current file to its Documents path, whole or not at all.
    void saveIni();
    int32_t findSection(std::u16string_view section) const;
    int32_t findKey(int32_t start, std::u16string_view key) const;
    std::u16string getPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                           std::u16string_view defaultValue, std::u16string_view fileName);
    void writePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view value, std::u16string_view fileName);
    void deleteItem(std::u16string_view section, std::u16string_view key, std::u16string_view fileName);
    void deleteGroup(std::u16string_view section, std::u16string_view fileName);
    // The lines, each followed by "\n".
    std::u16string description() const;

    // The lines joined with "\n", as UTF-8: the bytes the file is written with.
    std::string contents() const { return strings.joinedUtf8(); }

    CIniLines strings;
    // How the bytes of a file that is not plain ASCII become text: the application's encoding guess
    // (null when it cannot read them). Tests put a stricter one in its place.
    using TextDecoder = std::optional<std::u16string> (*)(const ByteBuffer& bytes);
    TextDecoder decodeText;
    std::optional<std::u16string> currentFileName;
    // The current file could not be read, or its text could not be decoded: it is not written back
    // until its lines change, so an unreadable file is never replaced by an empty one.
    bool bUndecodable = false;

private:
    CRunApp* application() const;
    // Reads the file at the path into the lines; false, with no lines, when it is to be read
    // through the application's lookup instead.
    bool loadFile(const std::string& path);
    // Makes the lines of a file's bytes.
    void loadBytes(const ByteBuffer& data);
    void linesChanged() { bUndecodable = false; }

    CRunApp* app = nullptr;
};
