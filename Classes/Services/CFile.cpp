/*
 * Turns a run of bytes into numbers, strings and font records by moving one position, `pointer`,
 * through `pData` up to `maxLength`. The factories set those fields and either share ownership of
 * a buffer in `data` or borrow the caller's bytes. The numeric reads ask take() first and then
 * advance; when bytes are missing, take() parks the position at the end and sets `failed_`, which
 * stays set until clearFailed(). Strings find their own bounds and end in convert() with the width
 * `bUnicode` gives, so that flag must be right before a string is read.
 */
#include "CFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "StringUtilities.h"

namespace {
// A null buffer, or one longer than an int32_t can count, leaves the reader at its defaults with
// length 0. The address and length are taken before the move, which leaves `buffer` null.
std::unique_ptr<CFile> owning(std::shared_ptr<const ByteBuffer> buffer) {
    auto f = std::make_unique<CFile>();
    if (buffer && buffer->length() <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        f->pData = buffer->bytes();
        f->maxLength = static_cast<int32_t>(buffer->length());
        f->data = std::move(buffer);
        f->useData = true;
    }
    return f;
}
}  // namespace

std::unique_ptr<CFile> CFile::initWithMemoryMappedFile(const std::string& path) {
    return owning(ByteBuffer::readRegularFile(path));
}

std::unique_ptr<CFile> CFile::initWithPath(const std::string& path) { return owning(ByteBuffer::readFile(path)); }

std::unique_ptr<CFile> CFile::initWithData(std::shared_ptr<const ByteBuffer> buffer) {
    return owning(std::move(buffer));
}

// The bytes are borrowed: `data` stays null and `useData` false, so the caller must keep them
// alive as long as the reader.
std::unique_ptr<CFile> CFile::initWithBytes(const uint8_t* bytes, int32_t length) {
    auto f = std::make_unique<CFile>();
    if (bytes && length > 0) {
        f->pData = bytes;
        f->maxLength = length;
    }
    return f;
}

std::unique_ptr<CFile> CFile::initWithNSDataNoRelease(const ByteBuffer& buffer) {
    if (buffer.length() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::make_unique<CFile>();
    return initWithBytes(buffer.bytes(), static_cast<int32_t>(buffer.length()));
}

// Does not advance on success; the caller does that after using the bytes. Parking the position at
// the end makes the next reads fail too, so a record cut short yields zeros for its remaining
// fields instead of values taken from the wrong offsets.
bool CFile::take(int32_t n) {
    if (has(n)) return true;
    failed_ = true;
    pointer = maxLength;
    return false;
}

// A position equal to maxLength is accepted: it is the end, with nothing left to read. The 64-bit
// parameter lets skipBytes() and skipBack() do their sums without overflow before the range is
// checked here.
void CFile::setFilePointer(int64_t position) {
    if (position < 0 || position > maxLength) {
        failed_ = true;
        pointer = maxLength;
        return;
    }
    pointer = static_cast<int32_t>(position);
}

// Rounds up to a multiple of 8 counted from the start of the data: 13 + 7 = 20, and clearing the
// low three bits gives 16, while 16 stays 16.
void CFile::adjustTo8() {
    int64_t p = (static_cast<int64_t>(pointer) + 7) & ~int64_t(7);
    setFilePointer(p);
}

int CFile::readUnsignedByte() {
    if (!take(1)) return 0;
    return pData[pointer++];
}

uint8_t CFile::readAByte() { return static_cast<uint8_t>(readUnsignedByte()); }

int8_t CFile::readAChar() { return static_cast<int8_t>(readUnsignedByte()); }

int16_t CFile::readAShort() { return static_cast<int16_t>(readAUnichar()); }

uint16_t CFile::readAUnichar() {
    if (!take(2)) return 0;
    uint16_t v = static_cast<uint16_t>(pData[pointer] | (pData[pointer + 1] << 8));
    pointer += 2;
    return v;
}

int32_t CFile::readAInt() {
    if (!take(4)) return 0;
    const uint8_t* p = pData + pointer;
    // The bytes are widened to unsigned first, because a byte promoted to int and shifted left by
    // 24 could reach the sign bit.
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    pointer += 4;
    return static_cast<int32_t>(v);
}

// The first byte lands in bits 16 to 23 and the third in bits 0 to 7, so the bytes 0x10 0x20 0x30
// give 0x00102030; the fourth is passed over.
uint32_t CFile::readAColor() {
    if (!take(4)) return 0;
    const uint8_t* p = pData + pointer;
    uint32_t c = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    pointer += 4;
    return c;
}

// The raw value 0x00018000 is 98304, and 98304 / 65536 = 1.5.
float CFile::readAFloat() { return static_cast<float>(readAInt()) / 65536.0f; }

double CFile::readADouble() {
    // All eight bytes are checked together; with four to seven left, the low half would otherwise
    // be read and a value made from it alone. take(8) is called here just to mark the failure.
    if (!has(8)) {
        take(8);
        return 0.0;
    }
    uint32_t low = static_cast<uint32_t>(readAInt());
    uint32_t high = static_cast<uint32_t>(readAInt());
    int64_t v = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    return static_cast<double>(v) / 4294967296.0;
}

void CFile::readACharBuffer(void* buffer, int32_t n) {
    if (n <= 0) return;
    // On failure the whole buffer is zeroed, even where some bytes were present, so the caller
    // gets no half-filled data.
    if (!take(n)) {
        std::memset(buffer, 0, static_cast<size_t>(n));
        return;
    }
    std::memcpy(buffer, pData + pointer, static_cast<size_t>(n));
    pointer += n;
}

void CFile::readAUnicharBuffer(char16_t* buffer, int32_t n) {
    if (n <= 0) return;
    // Comparing n with half the int32_t maximum first keeps n * 2 from overflowing.
    if (n > std::numeric_limits<int32_t>::max() / 2 || !take(n * 2)) {
        std::memset(buffer, 0, static_cast<size_t>(n) * 2);
        return;
    }
    for (int32_t i = 0; i < n; i++) {
        buffer[i] = static_cast<char16_t>(pData[pointer] | (pData[pointer + 1] << 8));
        pointer += 2;
    }
}

std::shared_ptr<ByteBuffer> CFile::readNSData(int32_t n) {
    if (n < 0 || !take(n)) return nullptr;
    auto b = ByteBuffer::copyOf(pData + pointer, static_cast<size_t>(n));
    pointer += n;
    return b;
}

// Unlike readNSData(), this leaves the position alone, so a caller that wants to go on behind the
// bytes must call skipBytes(n).
std::shared_ptr<ByteBuffer> CFile::getSubData(int32_t n) {
    if (!useData || !data) return nullptr;
    if (!has(n)) {
        failed_ = true;
        return nullptr;
    }
    return ByteBuffer::slice(data, static_cast<size_t>(pointer), static_cast<size_t>(n));
}

// `units` counts characters, not bytes. No bounds are checked here: the callers limit the count to
// what lies before maxLength.
std::u16string CFile::convert(const uint8_t* start, int32_t units) const {
    if (units <= 0) return std::u16string();
    if (!bUnicode) return decodeWindows1252(start, static_cast<size_t>(units));
    std::u16string s(static_cast<size_t>(units), u'\0');
    for (int32_t i = 0; i < units; i++) s[i] = static_cast<char16_t>(start[i * 2] | (start[i * 2 + 1] << 8));
    return s;
}

// Leaves the position behind the terminator: "ab" read from 10 ends at 13 with one-byte characters
// and at 16 with two-byte ones.
std::u16string CFile::readAString() {
    if (pointer < 0 || pointer > maxLength) return std::u16string();
    const int32_t unit = bUnicode ? 2 : 1;
    const uint8_t* start = pData + pointer;
    int32_t available = (maxLength - pointer) / unit;
    int32_t n = 0;
    if (bUnicode) {
        while (n < available && (start[n * 2] | start[n * 2 + 1]) != 0) n++;
    } else {
        const void* z = available > 0 ? std::memchr(start, 0, static_cast<size_t>(available)) : nullptr;
        n = z ? static_cast<int32_t>(static_cast<const uint8_t*>(z) - start) : available;
    }
    if (n >= available) {  // no terminator before the end: the characters present stand
        failed_ = true;
        pointer = maxLength;
        return convert(start, n);
    }
    pointer += (n + 1) * unit;
    return convert(start, n);
}

void CFile::skipAString() { (void)readAString(); }

// The field is consumed whole, however short its text: 32 characters holding "Arial" give 5 and
// move the position by 32 bytes, or 64 with bUnicode, so the next field is read from its proper
// place.
std::u16string CFile::readAStringWithSize(int32_t n) {
    if (n <= 0) return std::u16string();
    const int32_t unit = bUnicode ? 2 : 1;
    if (pointer < 0 || pointer > maxLength) return std::u16string();
    const uint8_t* start = pData + pointer;
    // A field cut by the end keeps the characters present; the missing rest reads as zeros.
    const int32_t present = std::min(n, (maxLength - pointer) / unit);
    int32_t len = 0;
    while (len < present && (bUnicode ? (start[len * 2] | start[len * 2 + 1]) : start[len]) != 0) len++;
    // `start` and `len` are fixed before take() runs, since a failing take() moves the position to
    // the end.
    if (n > std::numeric_limits<int32_t>::max() / unit || !take(n * unit)) return convert(start, len);
    pointer += n * unit;
    return convert(start, len);
}

// A line ends at 13, 10, either pair of the two, or a zero character. Two equal ends count as two
// lines: "a" 13 13 "b" reads as "a", "" and "b". A last line without an end is not a failure, so
// failed() does not tell a line loop that the data is used up.
std::u16string CFile::readAStringEOL() {
    if (pointer < 0 || pointer >= maxLength) {
        if (pointer != maxLength) failed_ = true;
        pointer = maxLength;
        return std::u16string();
    }
    const int32_t unit = bUnicode ? 2 : 1;
    const uint8_t* start = pData + pointer;
    int32_t available = (maxLength - pointer) / unit;
    auto at = [&](int32_t i) -> int { return bUnicode ? (start[i * 2] | (start[i * 2 + 1] << 8)) : start[i]; };
    int32_t n = 0;
    while (n < available) {
        int c = at(n);
        if (c == 0 || c == 13 || c == 10) break;
        n++;
    }
    int32_t consumed = n;
    if (n < available) {
        int end = at(n);
        consumed = n + 1;
        if ((end == 13 || end == 10) && n + 1 < available) {
            int next = at(n + 1);
            if ((end == 13 && next == 10) || (end == 10 && next == 13)) consumed = n + 2;
        }
    }
    pointer += consumed * unit;
    if (pointer > maxLength) pointer = maxLength;
    return convert(start, n);
}

// Takes 60 bytes, or 92 with bUnicode: 28 before the face name and 32 characters of name.
std::unique_ptr<CFontInfo> CFile::readLogFont() {
    auto f = std::make_unique<CFontInfo>();
    int32_t height = readAInt();
    // A height of -12 becomes 12. Negating as unsigned avoids signed overflow for -2147483648,
    // which comes out negative again and is capped by the next line.
    f->lfHeight = height < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(height)) : height;
    if (f->lfHeight < 0) f->lfHeight = std::numeric_limits<int32_t>::max();
    skipBytes(12);
    f->lfWeight = readAInt();
    f->lfItalic = readAByte();
    f->lfUnderline = readAByte();
    f->lfStrikeOut = readAByte();
    skipBytes(5);
    f->lfFaceName = readAStringWithSize(32);
    return f;
}

// Takes 50 bytes whatever bUnicode says: 18 before the face name and 32 for it.
std::unique_ptr<CFontInfo> CFile::readLogFont16() {
    auto f = std::make_unique<CFontInfo>();
    int16_t height = readAShort();
    f->lfHeight = height < 0 ? -static_cast<int32_t>(height) : height;
    skipBytes(6);
    f->lfWeight = readAShort();
    f->lfItalic = readAByte();
    f->lfUnderline = readAByte();
    f->lfStrikeOut = readAByte();
    skipBytes(5);
    bool unicode = bUnicode;
    // The name in this record has one byte per character; the reader's own mode is put back
    // afterwards so that later strings are read as before.
    bUnicode = false;
    f->lfFaceName = readAStringWithSize(32);
    bUnicode = unicode;
    return f;
}
