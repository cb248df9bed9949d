// Seeds of fuzz_data_files: array files of both versions and kinds, damaged ones, and text and
// pattern pairs.
#include "Corpora.h"
#include "ExtDataBlocks.h"

namespace corpus_data_files {

// `rest` is taken by value, so the caller's bytes stay unchanged. The first byte picks the
// reading: 0 goes before array files here, 1 before the pairs.
std::vector<uint8_t> led(uint8_t first, std::vector<uint8_t> rest) {
    rest.insert(rest.begin(), first);
    return rest;
}

// Joins the two strings with 0xFF, a byte that none of the texts below holds, so "abc" with an
// empty pattern gives 01 61 62 63 FF.
std::vector<uint8_t> pair(const std::string& text, const std::string& pattern) {
    std::vector<uint8_t> out = {1};
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0xFF);
    out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

CorpusRegistration registration("fuzz_data_files", [] {
    using gvdwriter::ArrayFile;
    Seeds seeds;
    ArrayFile numbers;
    numbers.x = 2;
    numbers.numbers = {1, 2};
    ArrayFile texts;
    texts.flags = 0x2;
    texts.x = 2;
    texts.texts = {"abc", ""};
    ArrayFile old = texts;
    old.version = 1;
    // x stays 2 while only one number follows.
    ArrayFile short_ = numbers;
    short_.numbers = {1};
    ArrayFile huge = numbers;
    // 65536 * 65536 is 2^32, which no 32-bit count can hold, and only two numbers follow.
    huge.x = 1 << 16;
    huge.y = 1 << 16;
    ArrayFile lower = texts;
    lower.magic = "vrt array";
    for (const ArrayFile& f : {numbers, texts, old, short_, huge, lower}) seeds.push_back(led(0, gvdwriter::arrayFile(f)));
    std::vector<uint8_t> negative = gvdwriter::arrayFile(texts);
    // Patched by position, so a change to the fields before it moves the damage.
    negative[30] = 0xFF;
    negative[33] = 0xFF;
    seeds.push_back(led(0, negative));
    for (auto [text, pattern] : std::initializer_list<std::pair<const char*, const char*>>{
             {"xxabdx", "a?d"}, {"abbbd", "a*d"}, {"abd", "*bd"}, {"aa", "*a"}, {"aaa", "aa"}, {"x,y;;z", ","},
             {"abc", "??*?"}, {"", "*"}, {"abc", ""}})
        seeds.push_back(pair(text, pattern));
    return seeds;
});

}  // namespace corpus_data_files
