// Token strings of calls without a count, counted calls, system functions, parentheses, minus and
// the ending tokens, under every assignment of the ending codes, in files that tell them and files
// that do not: the engine's value and what it says match the exhaustive reader's readings
// (Tests/Extensions/ExpressionReadings.h); any difference aborts with the tokens.
#include <cstdio>
#include <cstdlib>

#include "ExpressionReadingInput.h"
#include "Tests/Extensions/ExpressionReadingCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const ExpressionWriter e = readingfuzz::expressionOf(data, size);
    const std::string differs = readings::check(e, (data[0] & 0x80) != 0);
    if (!differs.empty()) {
        std::fprintf(stderr, "The engine reads an expression otherwise than the exhaustive reader: %s\n", differs.c_str());
        std::abort();
    }
    return 0;
}
