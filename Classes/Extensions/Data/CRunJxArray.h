// The array object ("jxarray"): a one-, two- or three-dimensional array of 32-bit numbers or of
// texts with a cursor of three indexes, cells that grow the array when written past its end,
// optional one-based indexes, arrays shared by object-type name across frames (global arrays) and
// the array file ("VRT ARRAY"), read from the game's files and written to Documents.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CExtStorage.h"
#include "CRunExtension.h"

// The array itself. Its dimensions are exact; its storage may reserve room beyond them in each
// direction (capX, capY, capZ), so that cells written one past the end grow it in amortized
// constant time. Cell (x, y, z) lives at x + capX * (y + capY * z).
class JxArrayData {
public:
    static constexpr int32_t FLAG_NUMBERS = 0x1, FLAG_TEXTS = 0x2, FLAG_ONEBASED = 0x4, FLAG_GLOBAL = 0x8;
    // The most cells an array holds: a block asking for more gives 1 x 1 x 1, a write that would
    // grow past it is ignored, a file declaring more is refused.
    static constexpr int64_t MAX_CELLS = int64_t(1) << 24;
    // Texts are capped by the memory the array really holds: each cell of its storage (the room
    // reserved beyond its dimensions too) is a string, and a text too long to lie inside its string
    // holds a block of characters of its capacity and an end. 256 MiB, beyond any ordinary game:
    // a 2048 x 2048 array of texts holds 128 MiB before its characters, one of 2^24 cells is
    // refused whatever it holds.
    static constexpr uint64_t MAX_TEXT_BYTES = uint64_t(256) << 20;
    static uint64_t textBytes(int64_t cells, uint64_t heldByTexts) {
        return static_cast<uint64_t>(cells) * sizeof(std::u16string) + heldByTexts;
    }
    // The characters' block a text holds beyond its string (0 for one that fits inside it), and
    // that of a text of n characters made from them.
    static uint64_t heldBy(const std::u16string& text) {
        return text.capacity() > LOCAL_CHARACTERS ? (uint64_t{text.capacity()} + 1) * sizeof(char16_t) : 0;
    }
    static uint64_t heldByText(uint64_t n) { return n > LOCAL_CHARACTERS ? (n + 1) * sizeof(char16_t) : 0; }

    enum class Kind { none, numbers, texts };
    // The kind of the flags: numbers when 0x1 is set, else texts when 0x2 is set, else none.
    static Kind kindOf(int32_t flags) {
        return (flags & FLAG_NUMBERS) != 0 ? Kind::numbers : (flags & FLAG_TEXTS) != 0 ? Kind::texts : Kind::none;
    }
    // Whether an array of these dimensions (each at least 1) stays within MAX_CELLS and, for texts,
    // its empty cells within MAX_TEXT_BYTES.
    static bool fits(int64_t x, int64_t y, int64_t z, Kind kind = Kind::numbers);

    // Dimensions max(1, x), max(1, y), max(1, z), zeroed numbers or empty texts by the kind.
    void initWithFlags(int32_t flags, int32_t x, int32_t y, int32_t z);
    int32_t oneBased() const { return (lFlags & FLAG_ONEBASED) != 0 ? 1 : 0; }
    Kind kind() const { return kindOf(lFlags); }
    // Grows or shrinks to x, y, z (each at least 1 and within MAX_CELLS), every cell inside both
    // keeping its place.
    void Expand(int32_t x, int32_t y, int32_t z);
    // Every number 0, every text empty; the dimensions stay.
    void Clean();

    // Zero-based writes: nothing for a negative coordinate or the other kind; grows the array to
    // hold the cell (ignored, and logged, past MAX_CELLS), then moves the cursor there.
    void writeValue(int32_t value, int32_t x, int32_t y, int32_t z);
    void writeString(std::u16string_view text, int32_t x, int32_t y, int32_t z);
    // Zero-based reads: 0 or "" outside the array or for the other kind.
    int32_t readValue(int32_t x, int32_t y, int32_t z) const;
    std::u16string_view readString(int32_t x, int32_t y, int32_t z) const;

    int32_t lDimensionX = 1, lDimensionY = 1, lDimensionZ = 1;
    int32_t lFlags = 0;
    int32_t lIndexA = 0, lIndexB = 0, lIndexC = 0;
    // The memory the array of texts may hold: MAX_TEXT_BYTES (lowered by tests, which then reach
    // it with small texts).
    uint64_t maxTextBytes = MAX_TEXT_BYTES;

private:
    static inline const size_t LOCAL_CHARACTERS = std::u16string().capacity();

    bool inside(int32_t x, int32_t y, int32_t z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < lDimensionX && y < lDimensionY && z < lDimensionZ;
    }
    size_t cell(int32_t x, int32_t y, int32_t z) const {
        return static_cast<size_t>(x) + static_cast<size_t>(capX) * (static_cast<size_t>(y) + static_cast<size_t>(capY) * static_cast<size_t>(z));
    }
    // Makes room for the cell, growing the dimensions; false when it cannot.
    bool reach(int32_t x, int32_t y, int32_t z);
    // Whether room of these dimensions holds the array's kind and texts.
    bool holds(int64_t x, int64_t y, int64_t z) const {
        return fits(x, y, z, kind()) && (kind() != Kind::texts || textBytes(x * y * z, textHeld) <= maxTextBytes);
    }
    void allocate(int32_t cx, int32_t cy, int32_t cz);
    // Room nx, ny, nz that does not hold: cut to half the way from x, y, z to the largest the
    // limits allow (x, y, z when none holds more).
    void roomNearTheLimit(int32_t x, int32_t y, int32_t z, int32_t& nx, int32_t& ny, int32_t& nz) const;
    // New room nx, ny, nz for the dimensions x, y, z, every cell inside both kept.
    void moveInto(int32_t nx, int32_t ny, int32_t nz, int32_t x, int32_t y, int32_t z);

    int32_t capX = 1, capY = 1, capZ = 1;
    std::vector<int32_t> numberArray;
    std::vector<std::u16string> stringArray;
    uint64_t textHeld = 0;  // the characters' blocks of every text cell (heldBy)
};

// The global arrays of one extension identifier, kept across frames: the arrays and the object-type
// names they are shared under, same indexes.
class JxArrayCGlobalDataList : public CExtStorage {
public:
    // The array stored under the first name equal to it (case-sensitive), or null.
    JxArrayData* FindObject(std::u16string_view name) const;
    // Takes the array under the name.
    JxArrayData* AddObject(std::unique_ptr<JxArrayData> array, std::u16string_view name);

    std::vector<std::unique_ptr<JxArrayData>> dataList;
    std::vector<std::u16string> names;
};

// The array file: encoding and decoding, apart from the object so that tests and fuzzing reach them.
namespace jxarrayfile {
constexpr size_t HEADER = 30;
constexpr int32_t TEXT_FIELD_V1 = 80;
// The file of the array, version 2. A character Windows-1252 lacks is written "?", each cell's
// count counting the bytes written.
std::vector<uint8_t> encode(const JxArrayData& array);
// Fills the array (its cursor reset, its flags the file's without the global bit) from the file;
// false, the array untouched, for a wrong magic, version or reserved field, dimensions past the
// limit, or bytes that cannot hold the cells declared (a text cell's count below 0 or past the data).
bool decode(std::span<const uint8_t> bytes, JxArrayData& array);
}  // namespace jxarrayfile

class CRunJxArray : public CRunExtension {
public:
    CRunJxArray();
    ~CRunJxArray() override;

    int32_t getNumberOfConditions() override { return 3; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override { return REFLAG_ONESHOT; }
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Actions 9 and 11 by name: false when nothing was loaded or saved.
    bool loadArray(std::u16string_view name);
    bool saveArray(std::u16string_view name);

    JxArrayData* pArray = nullptr;  // the object's array: its own, or the storage record's

private:
    std::unique_ptr<JxArrayData> ownArray;  // a local array (or a global one no record could keep)
    int32_t at(int32_t given) const { return static_cast<int32_t>(int64_t(given) - pArray->oneBased()); }
};
