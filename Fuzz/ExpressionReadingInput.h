// The input of fuzz_expression_readings: a first byte choosing the ending codes (low three bits)
// and whether other parameters tell them (bit 7), then one byte a token, at most 32 tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "EventRecords.h"
#include "EventWriter.h"

namespace readingfuzz {

// The ending codes of the engine's tests, and the pair of two system functions without data.
inline constexpr ExpressionEndings ENDINGS[] = {
    ExpressionEndings::usual(), ExpressionEndings::swapped(), ExpressionEndings::negative(), {-0x00040000, -0x00020000},
    {0x00140005, 0x00160007},   {-0x00020001, -0x00010001},   {0x00140000, -0x00040000},  {0x0014FFFF, 0x0016FFFF}};
constexpr bool TELL = true;
constexpr size_t MOST_TOKENS = 32;

// Token bytes, by value modulo TOKENS.
enum Token : uint8_t {
    ZERO = 0,  // 0 to 5: the integers 0 to 5
    PLUS = 6, MINUS = 7, TIMES = 8, OPEN = 9, CLOSE = 10, SEPARATE = 11,
    UNCOUNTED = 12,  // 12, 13: calls of a kind the engine does not host
    MAXIMUM = 14, LENGTH = 15,
    COUNTED_ONE = 16, COUNTED_TWO = 17,  // calls of a counted kind without an instance
    TOKENS = 18
};

inline uint8_t choice(size_t endings, bool tell) { return static_cast<uint8_t>(endings | (tell ? 0x80 : 0)); }

// Writes the tokens of the input after its first byte.
inline ExpressionWriter expressionOf(const uint8_t* data, size_t size) {
    ExpressionWriter e;
    e.endings = ENDINGS[size > 0 ? (data[0] & 7u) % std::size(ENDINGS) : 0];
    for (size_t i = 1; i < size && i <= MOST_TOKENS; i++) {
        const int t = data[i] % TOKENS;
        if (t <= 5) e.integer(t);
        else if (t == PLUS) e.add();
        else if (t == MINUS) e.sub();
        else if (t == TIMES) e.mul();
        else if (t == OPEN) e.open();
        else if (t == CLOSE) e.close();
        else if (t == SEPARATE) e.separator();
        else if (t == UNCOUNTED || t == UNCOUNTED + 1) e.object(33, 80 + t - UNCOUNTED, 2);
        else if (t == MAXIMUM) e.function(OBJ_SYSTEM, 41);
        else if (t == LENGTH) e.function(OBJ_SYSTEM, 22);
        else e.object(32, 80 + t - COUNTED_ONE, 1);
    }
    return e;
}

}  // namespace readingfuzz
