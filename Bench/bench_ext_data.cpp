// The data extensions: a one-dimensional array filled by writing one past its end 100,000 times
// against std::vector::push_back, and the parser's tokens of a 64 KB source with two delimiters (one
// absent) against a split by std::u16string_view::find.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "Data/CRunJxArray.h"
#include "Data/CRunparser.h"
#include "Log.h"

namespace {

constexpr int32_t WRITES = 100000;

void BM_ArrayWriteOnePastTheEnd(benchmark::State& state) {
    for (auto _ : state) {
        JxArrayData a;
        a.initWithFlags(JxArrayData::FLAG_NUMBERS, 1, 1, 1);
        for (int32_t i = 0; i < WRITES; i++) a.writeValue(i, i, 0, 0);
        benchmark::DoNotOptimize(a.lDimensionX);
    }
    state.SetItemsProcessed(state.iterations() * WRITES);
}
BENCHMARK(BM_ArrayWriteOnePastTheEnd);

void BM_ArrayReferenceVectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < WRITES; i++) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * WRITES);
}
BENCHMARK(BM_ArrayReferenceVectorPushBack);

// A text array of 100 rows filled one column past its end until its room runs out (its text memory
// lowered to 16 MiB, so that the cap comes at some 5,000 columns): with rows grown one at a time,
// which leaves room for 128, and with the 100 rows made at once.
void fillColumnsToTheCap(benchmark::State& state, bool rowsGrown) {
    platform::LogSink previous = platform::setLogSink([](const std::string&) {});
    int32_t columns = 0;
    for (auto _ : state) {
        JxArrayData a;
        a.maxTextBytes = uint64_t(16) << 20;
        a.initWithFlags(JxArrayData::FLAG_TEXTS, 1, rowsGrown ? 1 : 100, 1);
        if (rowsGrown)
            for (int32_t y = 1; y < 100; y++) a.writeString(u"r", 0, y, 0);
        for (int32_t x = 0;; x++) {
            a.writeString(u"c", x, 0, 0);
            if (a.lDimensionX <= x) break;
        }
        columns = a.lDimensionX;
        benchmark::DoNotOptimize(columns);
    }
    state.counters["columns"] = columns;
    platform::setLogSink(previous);
}

void BM_ArrayTextColumnsToTheCapRowsGrown(benchmark::State& state) { fillColumnsToTheCap(state, true); }
BENCHMARK(BM_ArrayTextColumnsToTheCapRowsGrown)->Unit(benchmark::kMillisecond);

void BM_ArrayTextColumnsToTheCapRowsMadeAtOnce(benchmark::State& state) { fillColumnsToTheCap(state, false); }
BENCHMARK(BM_ArrayTextColumnsToTheCapRowsMadeAtOnce)->Unit(benchmark::kMillisecond);

// 64 KB of "token" and a number, each followed by a comma.
std::u16string source64k() {
    std::u16string s;
    for (int i = 0; s.size() < 65536; i++) {
        std::string t = "token" + std::to_string(i % 1000) + ",";
        s.append(t.begin(), t.end());
    }
    s.resize(65536);
    return s;
}

void redoTokens(benchmark::State& state, std::u16string source, std::vector<std::u16string> delims, bool wildcards) {
    CRunparser p;
    p.caseSensitive = true;
    p.wildcards = wildcards;
    p.source = std::move(source);
    p.delims = std::move(delims);
    for (auto _ : state) {
        p.redoTokens();
        benchmark::DoNotOptimize(p.tokensE.data());
    }
    state.counters["tokens"] = static_cast<double>(p.tokensE.size());
}

void BM_ParserRedoTokens(benchmark::State& state) { redoTokens(state, source64k(), {u",", u";"}, false); }
BENCHMARK(BM_ParserRedoTokens)->Unit(benchmark::kMicrosecond);

// An 8,000-character source of words over few letters: the wildcard pattern "?a?e*" counted through
// every occurrence (the walk of the count and replace expressions), and the tokens cut at a "?"
// delimiter.
std::u16string wordSource() {
    std::u16string s;
    uint32_t seed = 7;
    while (s.size() < 8000) {
        seed = seed * 1664525u + 1013904223u;
        s += static_cast<char16_t>(u"abcde "[(seed >> 8) % 6]);
    }
    return s;
}

void BM_ParserWildcardCount(benchmark::State& state) {
    const std::u16string source = wordSource();
    int64_t found = 0;
    for (auto _ : state) {
        parsersearch::Occurrences walk(source, u"?a?e*", true);
        found = 0;
        while (walk.next() >= 0) found++;
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = static_cast<double>(found);
}
BENCHMARK(BM_ParserWildcardCount)->Unit(benchmark::kMicrosecond);

void BM_ParserWildcardTokens(benchmark::State& state) { redoTokens(state, wordSource(), {u" ?a", u"e?"}, true); }
BENCHMARK(BM_ParserWildcardTokens)->Unit(benchmark::kMicrosecond);

// Tokens cut at "*" delimiters without "?": over 8,000 and 80,000 characters of words, and over
// "x," repeated with one "y" at the end, where "x*y" is found at every step with its last piece
// at the far end.
void BM_ParserStarTokens(benchmark::State& state) {
    std::u16string words;
    while (words.size() < static_cast<size_t>(state.range(0))) words += wordSource();
    words.resize(static_cast<size_t>(state.range(0)));
    redoTokens(state, words, {u"a*e", u"d*b", u"c*c", u" "}, true);
}
BENCHMARK(BM_ParserStarTokens)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);

void BM_ParserStarTokensFarLastPiece(benchmark::State& state) {
    std::u16string s;
    while (s.size() < static_cast<size_t>(state.range(0))) s += u"x,";
    s += u"y";
    redoTokens(state, s, {u"x*y", u","}, true);
}
BENCHMARK(BM_ParserStarTokensFarLastPiece)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// The same tokens (texts and indexes) by a split at "," with find, after one find of the absent ";".
void BM_ParserReferenceSplitByFind(benchmark::State& state) {
    const std::u16string s = source64k();
    struct Token {
        std::u16string text;
        int32_t index, endIndex;
    };
    std::vector<Token> tokens;
    for (auto _ : state) {
        tokens.clear();
        const std::u16string_view view(s);
        benchmark::DoNotOptimize(view.find(u";"));
        size_t from = 0;
        while (from < view.size()) {
            size_t at = view.find(u',', from);
            if (at == std::u16string_view::npos) at = view.size();
            if (at > from)
                tokens.push_back({std::u16string(view.substr(from, at - from)), static_cast<int32_t>(from), static_cast<int32_t>(at)});
            from = at + 1;
        }
        benchmark::DoNotOptimize(tokens.data());
    }
    state.counters["tokens"] = static_cast<double>(tokens.size());
}
BENCHMARK(BM_ParserReferenceSplitByFind)->Unit(benchmark::kMicrosecond);

}  // namespace
