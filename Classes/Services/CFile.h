// The bounded reader of every binary structure the engine is given: the data file, the data
// blocks of definitions and buffers loaded from files. Little-endian integers, 16.16 and 32.32 reals,
// colours, strings in Windows-1252 or UTF-16LE, byte runs and font records.
//
// No read ever goes past the data: a read beyond the end answers 0 or an empty string, leaves the
// position at the end and marks the reader failed, so loaders can tell a damaged file from a good one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ByteBuffer.h"
#include "CFontInfo.h"

class CFile {
public:
    std::shared_ptr<const ByteBuffer> data;  // the owned data, or null when bytes are borrowed
    const uint8_t* pData = nullptr;          // start of the bytes read
    int32_t pointer = 0;
    int32_t maxLength = 0;
    bool bUnicode = false;
    bool useData = false;

    CFile() = default;
    ~CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // The four ways to make a reader. A file that cannot be opened gives a reader of length 0. The
    // data file is read whole at open (not mapped), so that its bytes stay those the game opened
    // whatever another program does to the file.
    static std::unique_ptr<CFile> initWithMemoryMappedFile(const std::string& path);
    static std::unique_ptr<CFile> initWithPath(const std::string& path);
    static std::unique_ptr<CFile> initWithBytes(const uint8_t* bytes, int32_t length);
    static std::unique_ptr<CFile> initWithNSDataNoRelease(const ByteBuffer& buffer);
    // An owning reader over a shared buffer (kept alive by the reader).
    static std::unique_ptr<CFile> initWithData(std::shared_ptr<const ByteBuffer> buffer);

    int readUnsignedByte();
    uint8_t readAByte();
    int8_t readAChar();
    int16_t readAShort();
    uint16_t readAUnichar();
    int32_t readAInt();
    uint32_t readAColor();
    float readAFloat();
    double readADouble();
    void readACharBuffer(void* buffer, int32_t n);
    void readAUnicharBuffer(char16_t* buffer, int32_t n);
    // A copy of the next n bytes; null (and failed) when they are not all there.
    std::shared_ptr<ByteBuffer> readNSData(int32_t n);
    // The n bytes from the position on, without copying and without moving; null on a borrowing
    // reader or when the bytes are not all there.
    std::shared_ptr<ByteBuffer> getSubData(int32_t n);

    std::u16string readAString();
    std::u16string readAStringWithSize(int32_t n);
    std::u16string readAStringEOL();
    void skipAString();
    std::unique_ptr<CFontInfo> readLogFont();
    std::unique_ptr<CFontInfo> readLogFont16();

    int32_t getFilePointer() const { return pointer; }
    void seek(int64_t position) { setFilePointer(position); }
    void setFilePointer(int64_t position);
    void skipBytes(int64_t n) { setFilePointer(static_cast<int64_t>(pointer) + n); }
    void skipBack(int64_t n) { setFilePointer(static_cast<int64_t>(pointer) - n); }
    void adjustTo8();
    bool IsEOF() const { return pointer >= maxLength; }
    void setUnicode(bool unicode) { bUnicode = unicode; }

    // True once a read went past the end or the position was set outside the data.
    bool failed() const { return failed_; }
    void clearFailed() { failed_ = false; }
    int32_t remaining() const { return pointer < maxLength ? maxLength - pointer : 0; }
    // True when n more bytes can be read from the position.
    bool has(int64_t n) const { return n >= 0 && pointer >= 0 && n <= static_cast<int64_t>(maxLength) - pointer; }

private:
    bool take(int32_t n);  // checks that n bytes are there; marks failure otherwise
    std::u16string convert(const uint8_t* start, int32_t units) const;

    bool failed_ = false;
};
