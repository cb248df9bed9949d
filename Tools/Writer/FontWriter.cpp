/*
 * Lays out a font bank as a count followed by fixed-size records; the overload without a count
 * passes the number of records.
 */
#include "FontWriter.h"

#include "DataWriter.h"

namespace gvdwriter {

std::vector<uint8_t> fontBankBody(int32_t count, const std::vector<FontRecord>& records, bool unicode) {
    DataWriter w(unicode);
    w.i32(count);
    for (const FontRecord& f : records) {
        // The fields up to the name take 44 bytes, so 32 characters bring a record to 76 or 108.
        w.i32(f.handle).zeros(12).i32(f.height).i32(f.width).i32(f.escapement).i32(f.orientation).i32(f.weight);
        w.u8(f.italic).u8(f.underline).u8(f.strikeOut).u8(f.charSet);
        w.u8(f.outPrecision).u8(f.clipPrecision).u8(f.quality).u8(f.pitchAndFamily);
        w.fixedString(std::u16string_view(f.faceName).substr(0, 32), 32);
    }
    return w.bytes;
}

std::vector<uint8_t> fontBankBody(const std::vector<FontRecord>& records, bool unicode) {
    return fontBankBody(static_cast<int32_t>(records.size()), records, unicode);
}

}  // namespace gvdwriter
