/*
 * The code keeps a growable array of numbers or texts in up to three dimensions, reads and writes
 * it as an array file, and exposes it to the run as an extension object. Actions and expressions
 * turn given indexes into zero-based ones, then go through the write and read methods of the
 * array, which check kind and range themselves. A write may grow the array by way of reach, Expand
 * and moveInto, and a successful one moves the shared cursor. The dimensions, the reserved
 * capacities and the running total of text memory must change together, because cell addresses and
 * limits are computed from them. Objects with the global flag can point at one array owned by a
 * storage record, so loading replaces its contents in place.
 */
#include "Data/CRunJxArray.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "ByteBuffer.h"
#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CObjInfo.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DumpSink.h"
#include "FileWriting.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

// The sum is made in 64 bits and cut to the low 32, so 2147483647 plus 1 becomes -2147483648
// without signed overflow.
int32_t wrapAdd(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(int64_t(a) + b)); }

// Windows-1252 bytes of a UTF-16 unit, or none: Latin-1 but for the block 0x80 to 0x9F.
struct Cp1252Encoder {
    // Builds the reverse table by decoding each byte of the block once, so encoding and decoding
    // follow the same mapping.
    Cp1252Encoder() {
        for (int b = 0x80; b < 0xA0; b++) {
            const uint8_t byte = static_cast<uint8_t>(b);
            std::u16string c = decodeWindows1252(&byte, 1);
            // A byte that does not decode to one unit leaves its entry at 0. That entry can never
            // match, since byte() answers characters below 0x80 before it searches.
            if (c.size() == 1) high[b - 0x80] = c[0];
        }
    }
    std::optional<uint8_t> byte(char16_t c) const {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
        // The entry's position gives the byte: the euro sign, U+20AC, is found at position 0 and
        // becomes 0x80.
        for (int k = 0; k < 0x20; k++)
            if (high[k] == c) return static_cast<uint8_t>(0x80 + k);
        return std::nullopt;
    }
    std::array<char16_t, 0x20> high{};
};

// The table is built on the first call and shared by the later ones.
const Cp1252Encoder& cp1252() {
    static const Cp1252Encoder encoder;
    return encoder;
}

// A text's Windows-1252 bytes: "?" for each character the code page lacks (a surrogate pair is one
// character).
void appendCp1252(std::vector<uint8_t>& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        // Only a complete pair is taken here, and the extra step over its second half keeps it to
        // one "?". A lone surrogate falls through to the table, which lacks it, and gives one "?"
        // too.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back('?');
            i++;
            continue;
        }
        out.push_back(cp1252().byte(c).value_or('?'));
    }
}

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putI32(std::vector<uint8_t>& out, int32_t v) {
    // The shifts work on the unsigned value, so negative numbers are written as their two's
    // complement bytes, lowest first.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(u >> s));
}
// The caller must have checked that four bytes are there. Each byte is widened to unsigned before
// its shift, so a high top byte does not shift into a sign bit.
int32_t getI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

// ---- JxArrayData

bool JxArrayData::fits(int64_t x, int64_t y, int64_t z, Kind kind) {
    // The order of the tests keeps the products in range: each side is at most 2^24 before x * y
    // is formed, and x * y is at most 2^24 before z multiplies it, so nothing passes 2^48.
    return x >= 1 && y >= 1 && z >= 1 && x <= MAX_CELLS && y <= MAX_CELLS && z <= MAX_CELLS && x * y <= MAX_CELLS &&
           x * y * z <= MAX_CELLS && (kind != Kind::texts || textBytes(x * y * z, 0) <= MAX_TEXT_BYTES);
}

// Discards all cells and sets the capacities, but not the dimensions, which the caller sets. The
// kind is read from lFlags, so the flags must be in place first; with kind none both vectors stay
// empty.
void JxArrayData::allocate(int32_t cx, int32_t cy, int32_t cz) {
    capX = cx;
    capY = cy;
    capZ = cz;
    const size_t cells = static_cast<size_t>(cx) * static_cast<size_t>(cy) * static_cast<size_t>(cz);
    numberArray.clear();
    stringArray.clear();
    textHeld = 0;
    if (kind() == Kind::numbers) numberArray.assign(cells, 0);
    if (kind() == Kind::texts) stringArray.assign(cells, std::u16string());
}

// Does not test the size limits: callers check fits first. The flags are stored before allocate
// because it chooses the vector by them.
void JxArrayData::initWithFlags(int32_t flags, int32_t x, int32_t y, int32_t z) {
    lFlags = flags;
    lDimensionX = std::max(1, x);
    lDimensionY = std::max(1, y);
    lDimensionZ = std::max(1, z);
    lIndexA = lIndexB = lIndexC = 0;
    allocate(lDimensionX, lDimensionY, lDimensionZ);
}

void JxArrayData::Expand(int32_t x, int32_t y, int32_t z) {
    x = std::max(1, x);
    y = std::max(1, y);
    z = std::max(1, z);
    // A size that is refused leaves dimensions, capacities and cells as they were.
    if (!holds(x, y, z)) {
        platform::logLine("Array: the array cannot grow past the largest array size");
        return;
    }
    if (x <= capX && y <= capY && z <= capZ) {
        // Cells that leave the array are cleared, so that growing again shows zeros or empty texts:
        // the room beyond the dimensions stays clean.
        if (x < lDimensionX || y < lDimensionY || z < lDimensionZ)
            for (int32_t k = 0; k < lDimensionZ; k++)
                for (int32_t j = 0; j < lDimensionY; j++)
                    for (int32_t i = 0; i < lDimensionX; i++)
                        if (i >= x || j >= y || k >= z) {
                            if (!numberArray.empty()) numberArray[cell(i, j, k)] = 0;
                            if (stringArray.empty()) continue;
                            std::u16string& text = stringArray[cell(i, j, k)];
                            // The block is subtracted while the string still has it; after the
                            // swap its size would be unknown.
                            textHeld -= heldBy(text);
                            // Swapping with an empty temporary releases the characters' block,
                            // where clear() could keep the capacity and make the total wrong.
                            std::u16string().swap(text);
                        }
        lDimensionX = x;
        lDimensionY = y;
        lDimensionZ = z;
        return;
    }
    // New room: each direction that must grow at least doubles, so that writes one past the end
    // cost amortized constant time. Near the largest array, the room takes half of what is left
    // (roomNearTheLimit): the growth stays geometric, and texts keep the other half.
    auto room = [](int32_t need, int32_t cap) {
        // With a capacity of 4, a need of 5 gives 8 and a need of 20 gives 20; a direction that
        // already fits keeps its capacity.
        return need <= cap ? cap : static_cast<int32_t>(std::max<int64_t>(need, std::min<int64_t>(int64_t(cap) * 2, MAX_CELLS)));
    };
    int32_t nx = room(x, capX), ny = room(y, capY), nz = room(z, capZ);
    // Each direction is doubled on its own, so the product can pass the limit although the
    // dimensions asked for do not: 3000 x 3000 numbers growing to 3001 x 3001 would reserve 6000 x
    // 6000, over 2^24 cells.
    if (!holds(nx, ny, nz)) roomNearTheLimit(x, y, z, nx, ny, nz);
    moveInto(nx, ny, nz, x, y, z);
}

void JxArrayData::roomNearTheLimit(int32_t x, int32_t y, int32_t z, int32_t& nx, int32_t& ny, int32_t& nz) const {
    // The most cells the limits allow, then half the way from the cells needed to it.
    int64_t most = MAX_CELLS;
    if (kind() == Kind::texts) {
        // The comparison comes first because the subtraction is unsigned and would wrap if the
        // texts held more than the limit.
        const uint64_t room = maxTextBytes > textHeld ? maxTextBytes - textHeld : 0;
        most = std::min<int64_t>(most, static_cast<int64_t>(room / sizeof(std::u16string)));
    }
    const int64_t need = int64_t(x) * y * z;
    // For 3001 x 3001 x 1 numbers the need is 9006001 cells and the most is 16777216, so the
    // budget is 9006001 + 3885607 = 12891608.
    const int64_t budget = need + std::max<int64_t>(0, most - need) / 2;
    // The directions that do not grow give back their spare room first, so that it goes to those that
    // grow; then the directions that grow give up room, the first first, down to what they need.
    if (x <= capX) nx = x;
    if (y <= capY) ny = y;
    if (z <= capZ) nz = z;
    // Lowers one direction to what the budget leaves beside the other two, but not below what is
    // needed.
    auto cut = [budget](int32_t& n, int32_t want, int64_t others) {
        if (int64_t(n) * others > budget) n = static_cast<int32_t>(std::max<int64_t>(want, budget / others));
    };
    // Each cut sees the result of the one before. With the budget 12891608 and room 6000 x 6000 x
    // 1 for 3001 x 3001 x 1, nx falls to 3001, since 12891608 / 6000 is only 2148; ny then falls
    // to 12891608 / 3001 = 4295, and nz stays 1.
    cut(nx, x, int64_t(ny) * nz);
    cut(ny, y, int64_t(nx) * nz);
    cut(nz, z, int64_t(nx) * ny);
    // The fallback reserves exactly the dimensions asked for, which Expand has already tested.
    if (!holds(nx, ny, nz)) nx = x, ny = y, nz = z;
}

// The new room must be at least x, y, z in each direction. Called with the current dimensions as
// both room and size, it drops the spare room and keeps every cell.
void JxArrayData::moveInto(int32_t nx, int32_t ny, int32_t nz, int32_t x, int32_t y, int32_t z) {
    // The old cells are moved out before allocate, which clears both vectors.
    std::vector<int32_t> oldNumbers = std::move(numberArray);
    std::vector<std::u16string> oldStrings = std::move(stringArray);
    uint64_t keptHeld = 0;
    // The old capacities are saved because allocate overwrites them and the old cells can only be
    // addressed with the old strides.
    const int32_t oldCapX = capX, oldCapY = capY;
    const int32_t keepX = std::min(lDimensionX, x), keepY = std::min(lDimensionY, y), keepZ = std::min(lDimensionZ, z);
    allocate(nx, ny, nz);
    for (int32_t k = 0; k < keepZ; k++)
        for (int32_t j = 0; j < keepY; j++) {
            // Rows start at different places in the two layouts: with j = 1 and k = 1, capacities
            // 4 x 2 give 4 * (1 + 2 * 1) = 12 and capacities 8 x 2 give 24.
            const size_t from = static_cast<size_t>(oldCapX) * (static_cast<size_t>(j) + static_cast<size_t>(oldCapY) * k);
            const size_t to = cell(0, j, k);
            if (!oldNumbers.empty() && !numberArray.empty())
                std::copy_n(oldNumbers.begin() + static_cast<ptrdiff_t>(from), keepX, numberArray.begin() + static_cast<ptrdiff_t>(to));
            if (!oldStrings.empty() && !stringArray.empty())
                for (int32_t i = 0; i < keepX; i++) {
                    // Moving a long text hands over its block of characters instead of copying it.
                    stringArray[to + i] = std::move(oldStrings[from + i]);
                    keptHeld += heldBy(stringArray[to + i]);
                }
        }
    // allocate set the total to 0, so it is restored from the texts that were kept; those left
    // behind are freed with the old vector.
    textHeld = keptHeld;
    lDimensionX = x;
    lDimensionY = y;
    lDimensionZ = z;
}

// Dimensions, reserved room, flags and cursor are left alone. The texts' blocks are really
// released, which is why the total can go to 0.
void JxArrayData::Clean() {
    std::fill(numberArray.begin(), numberArray.end(), 0);
    for (std::u16string& s : stringArray) std::u16string().swap(s);
    textHeld = 0;
}

// Expects coordinates of at least 0, which both writers test first. Writing (12, 0, 0) in a 10 x 1
// x 1 array makes it 13 x 1 x 1.
bool JxArrayData::reach(int32_t x, int32_t y, int32_t z) {
    if (x < lDimensionX && y < lDimensionY && z < lDimensionZ) return true;
    // The 64-bit sum lets an index of 2147483647 become 2147483648 and be refused, instead of
    // overflowing.
    const int64_t nx = std::max<int64_t>(lDimensionX, int64_t(x) + 1);
    const int64_t ny = std::max<int64_t>(lDimensionY, int64_t(y) + 1);
    const int64_t nz = std::max<int64_t>(lDimensionZ, int64_t(z) + 1);
    // Tested here because Expand returns nothing: without it, a refused growth would still answer
    // true and the write would land outside the storage.
    if (!holds(nx, ny, nz)) {
        platform::logLine("Array: a write past the largest array size is ignored");
        return false;
    }
    Expand(static_cast<int32_t>(nx), static_cast<int32_t>(ny), static_cast<int32_t>(nz));
    return true;
}

void JxArrayData::writeValue(int32_t value, int32_t x, int32_t y, int32_t z) {
    // reach stands last because it changes the array: a negative coordinate or the wrong kind must
    // not make it grow. When a write is refused the cursor stays too.
    if (x < 0 || y < 0 || z < 0 || kind() != Kind::numbers || !reach(x, y, z)) return;
    lIndexA = x;
    lIndexB = y;
    lIndexC = z;
    // The cell is computed after reach, since growing may change the capacities it depends on.
    numberArray[cell(x, y, z)] = value;
}

void JxArrayData::writeString(std::u16string_view text, int32_t x, int32_t y, int32_t z) {
    if (x < 0 || y < 0 || z < 0 || kind() != Kind::texts || !reach(x, y, z)) return;
    // Made apart first, so that what the cell would hold is known before it changes.
    std::u16string made(text);
    // The total already includes the cell's present text, so that share is taken off before the
    // new one is added.
    const uint64_t held = textHeld - heldBy(stringArray[cell(x, y, z)]) + heldBy(made);
    // The capacities are read at each call, so the second test sees the room after it was cut.
    auto over = [&] { return textBytes(int64_t(capX) * capY * capZ, held) > maxTextBytes; };
    // The room beyond the dimensions is given back before a text is refused for it: only a text
    // the array could not hold at its size is.
    if (over() && int64_t(capX) * capY * capZ > int64_t(lDimensionX) * lDimensionY * lDimensionZ)
        moveInto(lDimensionX, lDimensionY, lDimensionZ, lDimensionX, lDimensionY, lDimensionZ);
    // A text refused here leaves the cell and the cursor unchanged, but any growth made by reach
    // stays.
    if (over()) {
        platform::logLine("Array: a text past the memory an array holds is ignored");
        return;
    }
    lIndexA = x;
    lIndexB = y;
    lIndexC = z;
    // The swap brings in the very block that was measured and leaves the old text in the local
    // string, which frees it on return.
    stringArray[cell(x, y, z)].swap(made);
    textHeld = held;
}

int32_t JxArrayData::readValue(int32_t x, int32_t y, int32_t z) const {
    return kind() == Kind::numbers && inside(x, y, z) ? numberArray[cell(x, y, z)] : 0;
}

// The view points into the cell itself, so it must be used before that cell is written or the
// array grows, shrinks or is replaced.
std::u16string_view JxArrayData::readString(int32_t x, int32_t y, int32_t z) const {
    return kind() == Kind::texts && inside(x, y, z) ? std::u16string_view(stringArray[cell(x, y, z)]) : std::u16string_view();
}

// ---- JxArrayCGlobalDataList

JxArrayData* JxArrayCGlobalDataList::FindObject(std::u16string_view name) const {
    // A null answer means the name is not there yet, and createRunObject then adds an array under
    // it.
    for (size_t i = 0; i < names.size() && i < dataList.size(); i++)
        if (names[i] == name) return dataList[i].get();
    return nullptr;
}

// Does not look for the name: adding one twice would leave the second array unreachable by
// FindObject. The arrays lie behind their own pointers, so an answer stays valid when the list
// grows.
JxArrayData* JxArrayCGlobalDataList::AddObject(std::unique_ptr<JxArrayData> array, std::u16string_view name) {
    dataList.push_back(std::move(array));
    names.emplace_back(name);
    return dataList.back().get();
}

// ---- The array file

namespace jxarrayfile {

std::vector<uint8_t> encode(const JxArrayData& a) {
    // The ten bytes of the magic, two 16-bit fields and four 32-bit ones make the 30 bytes of
    // HEADER.
    std::vector<uint8_t> out = {'V', 'R', 'T', ' ', 'A', 'R', 'R', 'A', 'Y', 0};
    putU16(out, 2);
    putU16(out, 0);
    putI32(out, a.lDimensionX);
    putI32(out, a.lDimensionY);
    putI32(out, a.lDimensionZ);
    putI32(out, a.lFlags);
    const JxArrayData::Kind kind = a.kind();
    if (kind == JxArrayData::Kind::numbers) out.reserve(HEADER + 4 * size_t(a.lDimensionX) * a.lDimensionY * a.lDimensionZ);
    std::vector<uint8_t> text;
    // x runs fastest, then y, then z, and decode reads in the same order. Only cells within the
    // dimensions are written, not the reserved room.
    for (int32_t z = 0; z < a.lDimensionZ; z++)
        for (int32_t y = 0; y < a.lDimensionY; y++)
            for (int32_t x = 0; x < a.lDimensionX; x++) {
                if (kind == JxArrayData::Kind::numbers) {
                    putI32(out, a.readValue(x, y, z));
                } else if (kind == JxArrayData::Kind::texts) {
                    // The bytes are made apart because their count goes first and can differ from
                    // the text's length: a letter followed by a surrogate pair is three units but
                    // two bytes.
                    text.clear();
                    appendCp1252(text, a.readString(x, y, z));
                    putI32(out, static_cast<int32_t>(text.size()));
                    out.insert(out.end(), text.begin(), text.end());
                }
            }
    return out;
}

// Works in two passes: the first checks sizes and adds up the texts' memory, the second fills a
// separate array, which replaces the caller's only at the end.
bool decode(std::span<const uint8_t> bytes, JxArrayData& array) {
    if (bytes.size() < HEADER) return false;
    const uint8_t* p = bytes.data();
    // Nine characters and the terminating zero fill the ten places, so the loop compares the zero
    // as well.
    const char magic[10] = "VRT ARRAY";
    for (int i = 0; i < 10; i++) {
        const uint8_t c = p[i];
        // Small letters are raised first, so the magic is accepted in either case.
        const uint8_t upper = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
        if (upper != static_cast<uint8_t>(magic[i])) return false;
    }
    const uint16_t version = static_cast<uint16_t>(p[10] | p[11] << 8);
    const uint16_t reserved = static_cast<uint16_t>(p[12] | p[13] << 8);
    if ((version != 1 && version != 2) || reserved != 0) return false;
    const int32_t fx = getI32(p + 14), fy = getI32(p + 18), fz = getI32(p + 22), flags = getI32(p + 26);
    const int32_t dx = std::max(1, fx), dy = std::max(1, fy), dz = std::max(1, fz);
    const JxArrayData::Kind kind = JxArrayData::kindOf(flags);
    if (!JxArrayData::fits(dx, dy, dz, kind)) {
        platform::logLine("Array: the file declares more cells than an array holds");
        return false;
    }
    // If any declared dimension is below 1 no cell is read and the array keeps empty cells: 0 x 5
    // x 1 gives 1 x 5 x 1.
    const bool readCells = fx >= 1 && fy >= 1 && fz >= 1;
    const int64_t cells = readCells ? int64_t(fx) * fy * fz : 0;
    const size_t available = bytes.size() - HEADER;
    // The smallest file of the cells declared: refused before anything is made.
    int64_t least = 0;
    if (kind == JxArrayData::Kind::numbers) least = 4 * cells;
    if (kind == JxArrayData::Kind::texts) least = (version == 1 ? TEXT_FIELD_V1 : 4) * cells;
    // A version 1 file of 10 texts needs 800 bytes after the header, a version 2 file at least 40.
    // Extra bytes at the end are accepted.
    if (least > static_cast<int64_t>(available)) return false;

    // The texts' memory, known from the counts before anything is made: each byte one character.
    if (kind == JxArrayData::Kind::texts) {
        uint64_t held = 0;
        size_t at = HEADER;
        for (int64_t c = 0; c < cells; c++) {
            size_t n = 0;
            if (version == 2) {
                // A count below 0 or past the data refuses the file.
                if (bytes.size() - at < 4) return false;
                const int32_t count = getI32(p + at);
                at += 4;
                // Comparing with what remains, rather than adding to the position, keeps the
                // position within the data, so the unsigned subtractions here cannot wrap.
                if (count < 0 || static_cast<size_t>(count) > bytes.size() - at) return false;
                n = static_cast<size_t>(count);
                at += n;
            } else {
                const uint8_t* field = p + at;
                // A field without a zero uses all of its 80 bytes. The search needs no bounds
                // test, since the smallest size checked above covers every field.
                n = static_cast<size_t>(std::find(field, field + TEXT_FIELD_V1, 0) - field);
                at += TEXT_FIELD_V1;
            }
            held += JxArrayData::heldByText(n);
        }
        if (JxArrayData::textBytes(int64_t(dx) * dy * dz, held) > array.maxTextBytes) {
            platform::logLine("Array: the file's texts need more memory than an array holds");
            return false;
        }
    }

    JxArrayData loaded;
    // The limit is copied because the final move overwrites the caller's with it.
    loaded.maxTextBytes = array.maxTextBytes;
    loaded.initWithFlags(flags & ~JxArrayData::FLAG_GLOBAL, fx, fy, fz);
    size_t at = HEADER;
    for (int32_t z = 0; z < (readCells ? fz : 0); z++)
        for (int32_t y = 0; y < fy; y++)
            for (int32_t x = 0; x < fx; x++) {
                if (kind == JxArrayData::Kind::numbers) {
                    loaded.writeValue(getI32(p + at), x, y, z);
                    at += 4;
                } else if (kind == JxArrayData::Kind::texts && version == 2) {
                    // Counts and room were checked above.
                    const auto n = static_cast<size_t>(getI32(p + at));
                    at += 4;
                    // An empty text is skipped, as its cell is already empty.
                    if (n > 0) loaded.writeString(decodeWindows1252(p + at, n), x, y, z);
                    at += n;
                } else if (kind == JxArrayData::Kind::texts) {
                    const uint8_t* field = p + at;
                    const size_t n = static_cast<size_t>(std::find(field, field + TEXT_FIELD_V1, 0) - field);
                    if (n > 0) loaded.writeString(decodeWindows1252(field, n), x, y, z);
                    at += TEXT_FIELD_V1;
                }
            }
    // Each write moved the cursor, so it is put back to the first cell.
    loaded.lIndexA = loaded.lIndexB = loaded.lIndexC = 0;
    array = std::move(loaded);
    return true;
}

}  // namespace jxarrayfile

// ---- CRunJxArray

CRunJxArray::CRunJxArray() = default;
CRunJxArray::~CRunJxArray() = default;

namespace {
// The view points at the name held by the object list; it is empty when there is no host, list
// entry or name.
std::u16string_view typeName(CExtension* ho) {
    if (ho == nullptr || ho->hoOiList == nullptr || !ho->hoOiList->oilName) return {};
    return *ho->hoOiList->oilName;
}
}  // namespace

bool CRunJxArray::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    int32_t x = 0, y = 0, z = 0, flags = 0;
    if (file != nullptr) {
        // The block holds the three dimensions and then the flags, and must be read in that order.
        // Without a block the flags are 0, so the array has no kind and its cells can be neither
        // written nor read.
        x = file->readAInt();
        y = file->readAInt();
        z = file->readAInt();
        flags = file->readAInt();
    }
    if (!JxArrayData::fits(std::max(1, x), std::max(1, y), std::max(1, z), JxArrayData::kindOf(flags))) {
        platform::logLine("Array: the object asks for more cells than an array holds; it is made 1 x 1 x 1");
        x = y = z = 1;
    }
    // The captures are by reference, so the dimensions used are those left by the size check.
    auto fresh = [&] {
        auto a = std::make_unique<JxArrayData>();
        a->initWithFlags(flags, x, y, z);
        return a;
    };
    if ((flags & JxArrayData::FLAG_GLOBAL) == 0 || rh == nullptr || ho == nullptr) {
        ownArray = fresh();
        pArray = ownArray.get();
        return true;
    }
    const int32_t id = ho->hoIdentifier;
    if (auto* list = rh->getStorage<JxArrayCGlobalDataList>(id)) {
        // An array found under the type name is taken as it stands, with its cells, cursor and
        // dimensions; the sizes in this object's block then have no effect.
        pArray = list->FindObject(typeName(ho));
        if (pArray == nullptr) pArray = list->AddObject(fresh(), typeName(ho));
    } else if (rh->getStorage(id) != nullptr) {
        // Another kind's record holds the identifier: the array stays this object's own.
        platform::logLine("Array: the storage of its identifier belongs to another kind; the global array stays the object's own");
        ownArray = fresh();
        pArray = ownArray.get();
    } else {
        auto list = std::make_unique<JxArrayCGlobalDataList>();
        // The pointer stays good after the list is handed to the storage, because moving the
        // list's owner does not move the array.
        pArray = list->AddObject(fresh(), typeName(ho));
        rh->addStorage(std::move(list), id);
    }
    return true;
}

void CRunJxArray::destroyRunObject(bool) {
    // A global array stays its record's.
    pArray = nullptr;
    ownArray.reset();
}

bool CRunJxArray::condition(int32_t num, CCndExtension*) {
    if (pArray == nullptr) return false;
    switch (num) {
        // True from the last index on: with a dimension of 10, at index 9 and also for a cursor
        // already past the end.
        case 0: return int64_t(pArray->lIndexA) >= int64_t(pArray->lDimensionX) - 1;
        case 1: return int64_t(pArray->lIndexB) >= int64_t(pArray->lDimensionY) - 1;
        case 2: return int64_t(pArray->lIndexC) >= int64_t(pArray->lDimensionZ) - 1;
        default: return false;
    }
}

void CRunJxArray::action(int32_t num, CActExtension* act) {
    if (pArray == nullptr || act == nullptr) return;
    JxArrayData& a = *pArray;
    auto integer = [&](int32_t n) { return act->getParamExpression(rh, n); };
    // The text is copied because the string answered belongs to the run's temporary pool.
    auto text = [&](int32_t n) { return std::u16string(act->getParamExpString(rh, n)); };
    switch (num) {
        // With one-based indexes a given 1 is stored as 0. No range is tested: a later write past
        // the end grows the array, and one at a negative index does nothing.
        case 0: a.lIndexA = wrapAdd(integer(0), -a.oneBased()); break;
        case 1: a.lIndexB = wrapAdd(integer(0), -a.oneBased()); break;
        case 2: a.lIndexC = wrapAdd(integer(0), -a.oneBased()); break;
        case 3: a.lIndexA = wrapAdd(a.lIndexA, 1); break;
        case 4: a.lIndexB = wrapAdd(a.lIndexB, 1); break;
        case 5: a.lIndexC = wrapAdd(a.lIndexC, 1); break;
        case 6: a.writeValue(integer(0), a.lIndexA, a.lIndexB, a.lIndexC); break;
        case 7: a.writeString(text(0), a.lIndexA, a.lIndexB, a.lIndexC); break;
        case 8: a.Clean(); break;
        case 9: loadArray(std::u16string(act->getParamFilename(rh, 0))); break;
        case 10: break;
        case 11: saveArray(std::u16string(act->getParamFilename(rh, 0))); break;
        case 12: break;
        case 13: {
            // The parameters are read into locals one by one, since C++ does not fix the order in
            // which a call's arguments are evaluated.
            int32_t v = integer(0), x = integer(1);
            // at() turns x into a zero-based index; the others come from the cursor. The write
            // then moves the cursor to that x.
            a.writeValue(v, at(x), a.lIndexB, a.lIndexC);
            break;
        }
        case 14: {
            int32_t v = integer(0), x = integer(1), y = integer(2);
            a.writeValue(v, at(x), at(y), a.lIndexC);
            break;
        }
        case 15: {
            int32_t v = integer(0), x = integer(1), y = integer(2), z = integer(3);
            a.writeValue(v, at(x), at(y), at(z));
            break;
        }
        case 16: {
            std::u16string s = text(0);
            int32_t x = integer(1);
            a.writeString(s, at(x), a.lIndexB, a.lIndexC);
            break;
        }
        case 17: {
            std::u16string s = text(0);
            int32_t x = integer(1), y = integer(2);
            a.writeString(s, at(x), at(y), a.lIndexC);
            break;
        }
        case 18: {
            std::u16string s = text(0);
            int32_t x = integer(1), y = integer(2), z = integer(3);
            a.writeString(s, at(x), at(y), at(z));
            break;
        }
        default: platform::logLine("No action found!"); break;
    }
}

CValue* CRunJxArray::expression(int32_t num) {
    if (pArray == nullptr || ho == nullptr || rh == nullptr) return nullptr;
    const JxArrayData& a = *pArray;
    // Each call takes the host's next parameter, so a case must call it once per parameter, in
    // order; a null answer counts as 0.
    auto param = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    switch (num) {
        case 0: return rh->getTempValue(wrapAdd(a.lIndexA, a.oneBased()));
        case 1: return rh->getTempValue(wrapAdd(a.lIndexB, a.oneBased()));
        case 2: return rh->getTempValue(wrapAdd(a.lIndexC, a.oneBased()));
        case 3: return rh->getTempValue(a.readValue(a.lIndexA, a.lIndexB, a.lIndexC));
        case 4: return rh->getTempString(a.readString(a.lIndexA, a.lIndexB, a.lIndexC));
        case 5: {
            int32_t x = at(param());
            return rh->getTempValue(a.readValue(x, a.lIndexB, a.lIndexC));
        }
        case 6: {
            // Initialisers in one declaration run from left to right, so x takes the first
            // parameter and y the second. Reading leaves the cursor where it was.
            int32_t x = at(param()), y = at(param());
            return rh->getTempValue(a.readValue(x, y, a.lIndexC));
        }
        case 7: {
            int32_t x = at(param()), y = at(param()), z = at(param());
            return rh->getTempValue(a.readValue(x, y, z));
        }
        case 8: {
            int32_t x = at(param());
            return rh->getTempString(a.readString(x, a.lIndexB, a.lIndexC));
        }
        case 9: {
            int32_t x = at(param()), y = at(param());
            return rh->getTempString(a.readString(x, y, a.lIndexC));
        }
        case 10: {
            int32_t x = at(param()), y = at(param()), z = at(param());
            return rh->getTempString(a.readString(x, y, z));
        }
        case 11: return rh->getTempValue(a.lDimensionX);
        case 12: return rh->getTempValue(a.lDimensionY);
        case 13: return rh->getTempValue(a.lDimensionZ);
        default: return nullptr;
    }
}

bool CRunJxArray::loadArray(std::u16string_view name) {
    if (pArray == nullptr || ho == nullptr || ho->getApplication() == nullptr) return false;
    std::shared_ptr<ByteBuffer> data = ho->getApplication()->loadResourceData(name);
    if (!data || data->length() == 0) return false;
    // The shared array is loaded in place, so that every object holding it sees the loaded one; its
    // global bit is its own, not the file's.
    const int32_t global = pArray->lFlags & JxArrayData::FLAG_GLOBAL;
    // On failure the array keeps its former contents; on success it takes the file's dimensions,
    // kind and index base as well as its cells.
    if (!jxarrayfile::decode(std::span<const uint8_t>(data->bytes(), data->length()), *pArray)) {
        platform::logFormat("Array: the file is not an array file: %@", textToUtf8(name));
        return false;
    }
    // decode clears the global bit, so the one saved before it is put back.
    pArray->lFlags |= global;
    return true;
}

bool CRunJxArray::saveArray(std::u16string_view name) {
    if (pArray == nullptr || ho == nullptr) return false;
    // The path first: a name that gives none costs no encoding of the array.
    CRunApp* app = ho->getApplication();
    const std::string path = app != nullptr ? app->getPathForWriting(name) : std::string();
    // This text is what gets logged when the path is empty, since the write is then not tried.
    std::string error = "the name gives no path to write";
    if (!path.empty() && platform::writeFileWhole(path, jxarrayfile::encode(*pArray), &error)) return true;
    platform::logFormat("Array: the file could not be saved: %@", textToUtf8(name) + " (" + error + ")");
    return false;
}

void CRunJxArray::dumpFields(DumpSink& sink) {
    if (pArray == nullptr) return;
    const JxArrayData& a = *pArray;
    sink.openObject("array");
    auto triple = [&](const char* name, int32_t x, int32_t y, int32_t z) {
        sink.openList(name);
        for (int32_t v : {x, y, z}) sink.integer("", v);
        sink.close();
    };
    triple("dimensions", a.lDimensionX, a.lDimensionY, a.lDimensionZ);
    // The cursor is dumped as stored, zero-based, even when the array's indexes are one-based.
    triple("cursor", a.lIndexA, a.lIndexB, a.lIndexC);
    const JxArrayData::Kind kind = a.kind();
    sink.text("kind", kind == JxArrayData::Kind::numbers ? u"numbers" : kind == JxArrayData::Kind::texts ? u"texts" : u"none");
    sink.boolean("oneBased", a.oneBased() != 0);
    sink.boolean("global", (a.lFlags & JxArrayData::FLAG_GLOBAL) != 0);
    sink.close();
}
