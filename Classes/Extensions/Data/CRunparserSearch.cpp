// The string parser's searches and its tokenizing.
#include <unicode/uchar.h>

#include <algorithm>

#include "Data/CRunparser.h"

namespace parsersearch {

std::u16string lowerUnits(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        else if (c >= 0x80 && (c < 0xD800 || c > 0xDFFF))
            c = static_cast<char16_t>(u_tolower(c));
    return out;
}

namespace {
// The non-empty pieces of a pattern between its "*".
std::vector<std::u16string_view> piecesOf(std::u16string_view pattern) {
    std::vector<std::u16string_view> pieces;
    size_t from = 0;
    while (from <= pattern.size()) {
        size_t star = pattern.find(u'*', from);
        size_t end = star == std::u16string_view::npos ? pattern.size() : star;
        if (end > from) pieces.push_back(pattern.substr(from, end - from));
        if (star == std::u16string_view::npos) break;
        from = star + 1;
    }
    return pieces;
}
}  // namespace

Occurrences::Occurrences(std::u16string_view text, std::u16string_view pattern, bool wildcards)
    : text_(text), pattern_(pattern), wildcards_(wildcards) {
    ended_ = text.empty() || pattern.empty();
    if (ended_ || !wildcards) return;
    pieces_ = piecesOf(pattern);
    ended_ = pieces_.empty();
}

int32_t findPiece(std::u16string_view text, std::u16string_view piece, size_t from) {
    if (from > text.size()) return -1;
    if (piece.find(u'?') == std::u16string_view::npos) {
        size_t at = text.find(piece, from);
        return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
    }
    // Each alignment a in turn gives the "?" the characters of the text at a + offset (a literal
    // "?" past its end); the first alignment whose piece is found from the start gives the
    // position. A place of any instance matches the piece's other characters there: those places
    // are found once, and the alignment at the first of them finds itself, so no later one is
    // tried.
    const size_t m = piece.size(), n = text.size();
    std::vector<size_t> places;
    for (size_t p = from; p + m <= n; p++) {
        size_t u = 0;
        while (u < m && (piece[u] == u'?' || piece[u] == text[p + u])) u++;
        if (u == m) places.push_back(p);
    }
    if (places.empty()) return -1;
    for (size_t a = 0; a < n && a <= places.front(); a++)
        for (size_t p : places) {
            size_t u = 0;
            while (u < m && (piece[u] != u'?' || text[p + u] == (a + u < n ? text[a + u] : u'?'))) u++;
            if (u == m) return static_cast<int32_t>(p);
        }
    return -1;
}

int32_t Occurrences::place(size_t start) {
    int64_t previous = -1;
    int32_t first = -1;
    bool placed = true;
    for (size_t j = 0; j < pieces_.size(); j++) {
        size_t from = j == 0 || previous < 0 ? start : static_cast<size_t>(previous);
        int32_t at = findPiece(text_, pieces_[j], from);
        if (at < 0 || (j > 0 && at <= previous)) placed = false;
        if (j == 0) first = at;
        previous = at;
    }
    return placed ? first : -1;
}

int32_t Occurrences::next() {
    if (ended_) return -1;
    const size_t start = static_cast<size_t>(previous_ + 1);
    int32_t at = -1;
    if (!wildcards_) {
        size_t found = start <= text_.size() ? text_.find(pattern_, start) : std::u16string_view::npos;
        at = found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
    } else {
        at = place(start);
    }
    if (at < 0) ended_ = true;
    previous_ = at;
    return at;
}

int32_t indexOf(std::u16string_view text, std::u16string_view pattern, int32_t k, bool wildcards) {
    if (k < 0) return -1;
    Occurrences walk(text, pattern, wildcards);
    int32_t at = -1;
    for (int32_t r = 0; r <= k; r++)
        if ((at = walk.next()) < 0) return -1;
    return at;
}

bool matches(std::u16string_view text, std::u16string_view pattern, bool wildcards) {
    if (!wildcards) return text == pattern;
    if (pattern.empty()) return false;
    const std::vector<std::u16string_view> pieces = piecesOf(pattern);
    if (pieces.empty()) return false;
    // Every piece placed from the one before it, in strictly increasing places.
    int64_t previous = -1;
    int32_t first = -1;
    for (size_t j = 0; j < pieces.size(); j++) {
        size_t start = j == 0 || previous < 0 ? 0 : static_cast<size_t>(previous);
        int32_t at = -1;
        if (!text.empty()) at = findPiece(text, pieces[j], start);
        if (at < 0 || (j > 0 && at <= previous)) return false;
        if (j == 0) first = at;
        previous = at;
    }
    if (indexOf(text, pattern, 1, true) != -1) return false;
    if (pattern.front() != u'*' && first != 0) return false;
    if (pattern.back() != u'*' && previous + static_cast<int64_t>(pieces.back().size()) != static_cast<int64_t>(text.size()))
        return false;
    return true;
}

}  // namespace parsersearch

int32_t CRunparser::getSubstringIndex(std::u16string_view text, std::u16string_view pattern, int32_t k) const {
    if (caseSensitive) return parsersearch::indexOf(text, pattern, k, wildcards);
    return parsersearch::indexOf(parsersearch::lowerUnits(text), parsersearch::lowerUnits(pattern), k, wildcards);
}

bool CRunparser::substringMatches(std::u16string_view text, std::u16string_view pattern) const {
    if (caseSensitive) return parsersearch::matches(text, pattern, wildcards);
    return parsersearch::matches(parsersearch::lowerUnits(text), parsersearch::lowerUnits(pattern), wildcards);
}

void CRunparser::redoTokens() {
    tokensE.clear();
    if (source.empty()) return;
    const std::u16string lowered = caseSensitive ? std::u16string() : parsersearch::lowerUnits(source);
    const std::u16string_view text = caseSensitive ? std::u16string_view(source) : std::u16string_view(lowered);
    std::vector<std::u16string> loweredDelims;
    if (!caseSensitive)
        for (const std::u16string& d : delims) loweredDelims.push_back(parsersearch::lowerUnits(d));
    const std::vector<std::u16string>& ds = caseSensitive ? delims : loweredDelims;
    // Where each delimiter was next found (-1: nowhere from there on; -2: not looked for). A
    // delimiter without "?" found at p from one offset is the first from any later offset up to p,
    // so it is searched again only once the tokens pass it.
    std::vector<int64_t> nextAt(ds.size(), -2);
    std::vector<bool> kept(ds.size());
    for (size_t k = 0; k < ds.size(); k++) kept[k] = !wildcards || ds[k].find(u'?') == std::u16string::npos;
    size_t offset = 0;
    while (true) {
        const std::u16string_view rest = text.substr(offset);
        int64_t best = -1;
        size_t bestLength = 0;
        for (size_t k = 0; k < ds.size(); k++) {
            int64_t i;
            if (kept[k] && nextAt[k] != -2 && (nextAt[k] == -1 || nextAt[k] >= static_cast<int64_t>(offset))) {
                i = nextAt[k] < 0 ? -1 : nextAt[k] - static_cast<int64_t>(offset);
            } else {
                i = parsersearch::indexOf(rest, ds[k], 0, wildcards);
                if (kept[k]) nextAt[k] = i < 0 ? -1 : static_cast<int64_t>(offset) + i;
            }
            if (i >= 0 && (best < 0 || i < best)) {
                best = i;
                bestLength = ds[k].size();  // the delimiter's own length, wildcards or not
            }
        }
        if (best < 0) {
            tokensE.push_back({source.substr(offset), static_cast<int32_t>(offset), static_cast<int32_t>(source.size())});
            break;
        }
        const size_t piece = static_cast<size_t>(best);
        tokensE.push_back({source.substr(offset, piece), static_cast<int32_t>(offset), static_cast<int32_t>(offset + piece)});
        offset = std::min(source.size(), offset + piece + bestLength);
    }
    std::erase_if(tokensE, [](const parserElement& e) { return e.text.empty(); });
}
