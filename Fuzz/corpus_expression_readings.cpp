#include "Corpora.h"
#include "ExpressionReadingInput.h"

namespace corpus_expression_readings {

using namespace readingfuzz;

Seeds readingSeeds() {
    // 1000 is written 5 * 5 * 5 here: the rows keep their shape.
    const std::vector<std::vector<uint8_t>> rows = {
        // 1 + (U(-5, U - U - U)) + 1
        {1, PLUS, OPEN, UNCOUNTED, MINUS, 5, SEPARATE, UNCOUNTED, MINUS, UNCOUNTED, MINUS, UNCOUNTED, CLOSE, CLOSE, PLUS, 1},
        // 1 + max(1, U(-5, U - U - U)) + 1
        {1, PLUS, MAXIMUM, 1, SEPARATE, UNCOUNTED, MINUS, 5, SEPARATE, UNCOUNTED, MINUS, UNCOUNTED, MINUS, UNCOUNTED, CLOSE,
         CLOSE, PLUS, 1},
        // U((U(-5, U) - 1) - 1) - 5
        {UNCOUNTED, OPEN, UNCOUNTED, MINUS, 5, SEPARATE, UNCOUNTED, CLOSE, MINUS, 1, CLOSE, MINUS, 1, CLOSE, MINUS, 5},
        // (U(-5, U - 4) - 3) + 2
        {OPEN, UNCOUNTED, MINUS, 5, SEPARATE, UNCOUNTED, MINUS, 4, CLOSE, MINUS, 3, CLOSE, PLUS, 2},
        // 1 + max(U, 5) + 1 and 1 + U(Len(3)) + 1
        {1, PLUS, MAXIMUM, UNCOUNTED, SEPARATE, 5, CLOSE, PLUS, 1},
        {1, PLUS, UNCOUNTED, LENGTH, 3, CLOSE, CLOSE, PLUS, 1},
        // a closing too many, a closing missing
        {1, PLUS, UNCOUNTED, MINUS, 5, CLOSE, CLOSE, PLUS, 1},
        {MAXIMUM, UNCOUNTED, MINUS, 5, SEPARATE, 3},
        // either of two calls, and counted calls around them
        {OPEN, UNCOUNTED, MINUS, 5, PLUS, 4, TIMES, UNCOUNTED + 1, MINUS, 3, CLOSE, CLOSE, PLUS, 1},
        {COUNTED_TWO, UNCOUNTED, MINUS, 5, SEPARATE, UNCOUNTED + 1, MINUS, 3, CLOSE, CLOSE},
    };
    Seeds seeds;
    for (size_t endings = 0; endings < std::size(ENDINGS); endings++)
        for (bool tell : {false, TELL})
            for (const std::vector<uint8_t>& row : rows) {
                std::vector<uint8_t> input = {choice(endings, tell)};
                input.insert(input.end(), row.begin(), row.end());
                seeds.push_back(input);
            }
    return seeds;
}

CorpusRegistration registration("fuzz_expression_readings", readingSeeds);

}  // namespace corpus_expression_readings
