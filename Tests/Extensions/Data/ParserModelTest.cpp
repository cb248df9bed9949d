// The parser's occurrence search and tokens against a model written apart from the object: every
// pass of a wildcard pattern places each piece by trying every alignment of its "?" in turn, and
// every token step searches each delimiter in the rest as a text of its own. Random cases over
// few letters, so that delimiters meet, overlap and repeat: "*", "?", both cases, empty and
// multi-character delimiters, sources short and long.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Data/CRunparser.h"

namespace datatest {
namespace {

using Text = std::u16string;

// The letters of the cases lower-cased: A to Z and the one capital beyond them the cases use.
Text lowerModel(Text t) {
    for (char16_t& c : t)
        if ((c >= u'A' && c <= u'Z') || c == u'\u00C4') c = static_cast<char16_t>(c + 32);
    return t;
}

// Where `piece` (no "*") is placed from `start`: the first alignment whose instance is found.
int64_t placePiece(const Text& s, const Text& piece, size_t start) {
    for (size_t a = 0; a < s.size(); a++) {
        Text instance = piece;
        for (size_t u = 0; u < instance.size(); u++)
            if (instance[u] == u'?' && a + u < s.size()) instance[u] = s[a + u];
        if (start > s.size()) return -1;
        for (size_t p = start; p + instance.size() <= s.size(); p++)
            if (s.compare(p, instance.size(), instance) == 0) return static_cast<int64_t>(p);
    }
    return -1;
}

// The (k + 1)-th occurrence of `pattern` in `s`, -1 when there is none. An empty pattern occurs
// nowhere.
int64_t occurrence(const Text& s, const Text& pattern, int k, bool wildcards) {
    if (s.empty() || k < 0 || pattern.empty()) return -1;
    int64_t answer = -1;
    if (!wildcards) {
        for (int r = 0; r <= k; r++) {
            const size_t from = static_cast<size_t>(answer + 1);
            int64_t found = -1;
            for (size_t p = from; found < 0 && p + pattern.size() <= s.size(); p++)
                if (s.compare(p, pattern.size(), pattern) == 0) found = static_cast<int64_t>(p);
            if (found < 0) return -1;
            answer = found;
        }
        return answer;
    }
    std::vector<Text> pieces{Text()};
    for (char16_t c : pattern) {
        if (c == u'*')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    std::erase_if(pieces, [](const Text& t) { return t.empty(); });
    if (pieces.empty()) return -1;
    for (int r = 0; r <= k; r++) {
        const size_t first = static_cast<size_t>(answer + 1);
        std::vector<int64_t> at;
        for (size_t j = 0; j < pieces.size(); j++) {
            const size_t start = j == 0 || at[j - 1] < 0 ? first : static_cast<size_t>(at[j - 1]);
            at.push_back(placePiece(s, pieces[j], start));
        }
        for (size_t j = 0; j < at.size(); j++)
            if (at[j] < 0 || (j > 0 && at[j] <= at[j - 1])) return -1;
        answer = at[0];
    }
    return answer;
}

std::vector<std::pair<Text, int32_t>> modelTokens(const Text& source, const std::vector<Text>& delims, bool caseSensitive,
                                                  bool wildcards) {
    std::vector<std::pair<Text, int32_t>> tokens;
    if (source.empty()) return tokens;
    Text rest = source;
    size_t offset = 0;
    while (true) {
        int64_t best = -1;
        size_t skip = 0;
        for (const Text& d : delims) {
            const int64_t i = caseSensitive ? occurrence(rest, d, 0, wildcards) : occurrence(lowerModel(rest), lowerModel(d), 0, wildcards);
            if (i >= 0 && (best < 0 || i < best)) best = i, skip = d.size();
        }
        if (best < 0) {
            tokens.emplace_back(rest, static_cast<int32_t>(offset));
            break;
        }
        const size_t piece = static_cast<size_t>(best);
        tokens.emplace_back(rest.substr(0, piece), static_cast<int32_t>(offset));
        const size_t drop = std::min(rest.size(), piece + skip);
        rest.erase(0, drop);
        offset += drop;
    }
    std::erase_if(tokens, [](const auto& t) { return t.first.empty(); });
    return tokens;
}

struct Seeded {
    uint64_t state;
    uint32_t below(uint32_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 33) % bound;
    }
    Text text(size_t length, std::u16string_view letters) {
        Text t;
        for (size_t i = 0; i < length; i++) t += letters[below(static_cast<uint32_t>(letters.size()))];
        return t;
    }
};

std::string shown(const Text& t) {
    std::string out;
    for (char16_t c : t) out += c < 0x80 ? static_cast<char>(c) : '#';
    return out;
}

TEST(ParserModel, OccurrencesAndTokensAgreeWithTheModelOnRandomCases) {
    Seeded random{20261217};
    constexpr int ROUNDS = 200000;
    for (int round = 0; round < ROUNDS; round++) {
        const bool caseSensitive = random.below(2) == 0, wildcards = random.below(4) != 0;
        // One case in fifty has a source ten times longer.
        const bool longSource = random.below(50) == 0;
        const Text source = random.text(random.below(longSource ? 130 : 14), u"aabAXY\u00E4\u00C4");
        std::vector<Text> delims;
        for (uint32_t k = 1 + random.below(longSource ? 3 : 4); k-- > 0;)
            delims.push_back(random.text(random.below(longSource ? 4 : 6), u"abAX*?\u00E4"));
        CRunparser p;
        p.source = source;
        p.caseSensitive = caseSensitive;
        p.wildcards = wildcards;
        p.delims = delims;
        p.redoTokens();
        std::vector<std::pair<Text, int32_t>> got;
        for (const auto& e : p.tokensE) got.emplace_back(e.text, e.index);
        std::string trace = shown(source);
        for (const Text& d : delims) trace += " / " + shown(d);
        trace += std::string(wildcards ? " wildcards" : "") + (caseSensitive ? "" : " any case");
        ASSERT_EQ(got, modelTokens(source, delims, caseSensitive, wildcards)) << trace;
        if (longSource) continue;
        for (int k = 0; k < 3; k++) {
            const Text& d = delims[static_cast<size_t>(k) % delims.size()];
            const int64_t want = caseSensitive ? occurrence(source, d, k, wildcards) : occurrence(lowerModel(source), lowerModel(d), k, wildcards);
            ASSERT_EQ(p.getSubstringIndex(source, d, k), want) << trace << " occurrence " << k << " of " << shown(d);
        }
    }
}

}  // namespace
}  // namespace datatest
