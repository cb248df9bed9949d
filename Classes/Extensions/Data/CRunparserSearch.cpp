// The string parser's searches and its tokenizing.
#include <unicode/uchar.h>

#include <algorithm>
#include <unordered_map>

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


// Polynomial hashes of a text's ranges, modulo 2^61 - 1.
constexpr uint64_t kHashModulus = (uint64_t{1} << 61) - 1;
constexpr uint64_t kHashBase = 1000003;

uint64_t mulMod(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    const uint64_t r = (static_cast<uint64_t>(product) & kHashModulus) + static_cast<uint64_t>(product >> 61);
    return r >= kHashModulus ? r - kHashModulus : r;
}

uint64_t addMod(uint64_t a, uint64_t b) {
    const uint64_t r = a + b;
    return r >= kHashModulus ? r - kHashModulus : r;
}

struct RangeHashes {
    explicit RangeHashes(std::u16string_view text) : prefix(text.size() + 1), power(text.size() + 1) {
        power[0] = 1;
        for (size_t i = 0; i < text.size(); i++) {
            prefix[i + 1] = addMod(mulMod(prefix[i], kHashBase), uint64_t{text[i]} + 1);
            power[i + 1] = mulMod(power[i], kHashBase);
        }
    }
    uint64_t of(size_t at, size_t length) const {
        return addMod(prefix[at + length], kHashModulus - mulMod(prefix[at], power[length]));
    }
    std::vector<uint64_t> prefix, power;
};

// A run of the piece's characters that are all "?" or all not.
struct PieceRun {
    size_t at, length;
    bool wild;
    uint64_t hash;  // of the piece's characters, for a run that is not wild
};

}  // namespace

PieceIndex::PieceIndex(std::u16string_view text, std::u16string_view piece) : text_(text), piece_(piece) {
    plain_ = piece.find(u'?') == std::u16string_view::npos;
    const size_t n = text.size(), m = piece.size();
    if (plain_ || m == 0 || m > n || n > static_cast<size_t>(INT32_MAX)) return;
    const RangeHashes textHashes(text), pieceHashes(piece);
    std::vector<PieceRun> runs;
    for (size_t u = 0; u < m;) {
        const bool wild = piece[u] == u'?';
        size_t v = u;
        while (v < m && (piece[v] == u'?') == wild) v++;
        runs.push_back({u, v - u, wild, wild ? 0 : pieceHashes.of(u, v - u)});
        u = v;
    }
    // Each position's class (the hash of its characters under the "?") and whether it is a place
    // (a hash of the other characters equal to the piece's; a place answered is checked again).
    const size_t count = n - m + 1;
    classOf_.resize(count);
    std::unordered_map<uint64_t, int32_t> classes;
    classes.reserve(count);
    std::vector<int32_t> sizes;
    for (size_t x = 0; x < count; x++) {
        uint64_t key = 0;
        bool literal = true;
        for (const PieceRun& r : runs) {
            const uint64_t h = textHashes.of(x + r.at, r.length);
            if (r.wild)
                key = addMod(mulMod(key, textHashes.power[r.length]), h);
            else if (h != r.hash)
                literal = false;
        }
        auto [it, added] = classes.try_emplace(key, static_cast<int32_t>(sizes.size()));
        if (added) sizes.push_back(0);
        classOf_[x] = it->second;
        if (literal) {
            places_.push_back(static_cast<int32_t>(x));
            sizes[static_cast<size_t>(it->second)]++;
        }
    }
    classStart_.assign(sizes.size() + 1, 0);
    for (size_t c = 0; c < sizes.size(); c++) classStart_[c + 1] = classStart_[c] + sizes[c];
    classPlaces_.resize(places_.size());
    std::vector<int32_t> cursor(classStart_.begin(), classStart_.end() - 1);
    for (int32_t p : places_) classPlaces_[static_cast<size_t>(cursor[static_cast<size_t>(classOf_[static_cast<size_t>(p)])]++)] = p;
    // Over the positions, the last place of each one's class (-1: none): the first position from
    // an alignment whose class still has a place from some index is a walk down this tree.
    leaves_ = 1;
    while (leaves_ < count) leaves_ *= 2;
    tree_.assign(2 * leaves_, -1);
    for (size_t x = 0; x < count; x++) {
        const size_t c = static_cast<size_t>(classOf_[x]);
        if (classStart_[c + 1] > classStart_[c]) tree_[leaves_ + x] = classPlaces_[static_cast<size_t>(classStart_[c + 1] - 1)];
    }
    for (size_t i = leaves_ - 1; i >= 1; i--) tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
}

int32_t PieceIndex::firstAlignment(size_t alignStart, int32_t from) const {
    if (alignStart >= leaves_) return -1;
    size_t i = leaves_ + alignStart;
    if (tree_[i] < from) {
        // Up to the first range right of the start that holds one, then down to its first position.
        do {
            while ((i & 1) != 0) {
                i >>= 1;
                if (i <= 1) return -1;
            }
            i++;
        } while (tree_[i] < from);
        while (i < leaves_) {
            i *= 2;
            if (tree_[i] < from) i++;
        }
    }
    return static_cast<int32_t>(i - leaves_);
}

bool PieceIndex::literalsAt(size_t p) const {
    for (size_t u = 0; u < piece_.size(); u++)
        if (piece_[u] != u'?' && text_[p + u] != piece_[u]) return false;
    return true;
}

bool PieceIndex::sameUnderWildcards(size_t a, size_t b) const {
    for (size_t u = 0; u < piece_.size(); u++)
        if (piece_[u] == u'?' && text_[a + u] != text_[b + u]) return false;
    return true;
}

int32_t PieceIndex::find(size_t alignStart, size_t from) const {
    const size_t n = text_.size(), m = piece_.size();
    if (from > n) return -1;
    if (plain_) {
        if (lastFrom_ != SIZE_MAX && from >= lastFrom_ && (lastAt_ < 0 || from <= static_cast<size_t>(lastAt_))) return lastAt_;
        const size_t at = text_.find(piece_, from);
        lastFrom_ = from;
        lastAt_ = at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
        return lastAt_;
    }
    if (m == 0 || m > n || from > n - m || alignStart > from) return -1;
    auto firstPlace = std::lower_bound(places_.begin(), places_.end(), static_cast<int32_t>(from));
    if (firstPlace == places_.end()) return -1;
    const int32_t a = firstAlignment(alignStart, static_cast<int32_t>(from));
    if (a >= 0 && a <= *firstPlace) {
        const size_t c = static_cast<size_t>(classOf_[static_cast<size_t>(a)]);
        auto begin = classPlaces_.begin() + classStart_[c], end = classPlaces_.begin() + classStart_[c + 1];
        auto p = std::lower_bound(begin, end, static_cast<int32_t>(from));
        if (p != end && literalsAt(static_cast<size_t>(*p)) && sameUnderWildcards(static_cast<size_t>(a), static_cast<size_t>(*p)))
            return *p;
    }
    // Two hashes alike for different characters: the direct search decides.
    const int32_t at = findPiece(text_.substr(alignStart), piece_, from - alignStart);
    return at < 0 ? -1 : at + static_cast<int32_t>(alignStart);
}

Occurrences::Occurrences(std::u16string_view text, std::u16string_view pattern, bool wildcards)
    : text_(text), pattern_(pattern), wildcards_(wildcards) {
    ended_ = text.empty() || pattern.empty();
    if (ended_ || !wildcards) return;
    for (std::u16string_view piece : piecesOf(pattern)) pieces_.emplace_back(text, piece);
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

int32_t Occurrences::place(size_t alignStart, size_t start, size_t* holdsUpTo) const {
    // A piece searched from the place of the one before it may be found there again, which fails
    // the pass: a later start may then succeed, so a failure holds only while the first piece is
    // found at the same place. A piece found nowhere is found nowhere from a later start either.
    // Pieces with "?" take their characters from the alignment's start: nothing holds for another.
    bool plain = true;
    for (const PieceIndex& piece : pieces_) plain = plain && piece.plain();
    auto answer = [&](int32_t at, size_t upTo) {
        if (holdsUpTo != nullptr) *holdsUpTo = plain ? upTo : start;
        return at;
    };
    int64_t previous = -1;
    int32_t first = -1;
    for (size_t j = 0; j < pieces_.size(); j++) {
        const size_t from = j == 0 ? start : static_cast<size_t>(previous);
        const int32_t at = pieces_[j].find(alignStart, from);
        if (at < 0) return answer(-1, SIZE_MAX);
        if (j > 0 && at <= previous) return answer(-1, static_cast<size_t>(first));
        if (j == 0) first = at;
        previous = at;
    }
    return answer(first, static_cast<size_t>(first));
}

int32_t Occurrences::next() {
    if (ended_) return -1;
    const size_t start = static_cast<size_t>(previous_ + 1);
    int32_t at = -1;
    if (!wildcards_) {
        size_t found = start <= text_.size() ? text_.find(pattern_, start) : std::u16string_view::npos;
        at = found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
    } else {
        at = place(0, start);
    }
    if (at < 0) ended_ = true;
    previous_ = at;
    return at;
}

int32_t Occurrences::firstFrom(size_t offset, size_t* holdsUpTo) const {
    if (holdsUpTo != nullptr) *holdsUpTo = SIZE_MAX;
    if (offset >= text_.size() || pattern_.empty()) return -1;
    if (!wildcards_) {
        const size_t found = text_.find(pattern_, offset);
        if (found == std::u16string_view::npos) return -1;
        if (holdsUpTo != nullptr) *holdsUpTo = found;
        return static_cast<int32_t>(found);
    }
    return pieces_.empty() ? -1 : place(offset, offset, holdsUpTo);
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
    Occurrences walk(text, pattern, true);
    const std::vector<PieceIndex>& pieces = walk.pieces();
    if (pieces.empty()) return false;
    // Every piece placed from the one before it, in strictly increasing places.
    int64_t previous = -1;
    int32_t first = -1;
    for (size_t j = 0; j < pieces.size(); j++) {
        const size_t start = j == 0 ? 0 : static_cast<size_t>(previous);
        const int32_t at = pieces[j].find(0, start);
        if (at < 0 || (j > 0 && at <= previous)) return false;
        if (j == 0) first = at;
        previous = at;
    }
    walk.next();
    if (walk.next() != -1) return false;  // a second occurrence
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
    // Each delimiter made ready once for its searches in the rest from every offset, and where it
    // was found (-1: nowhere) with the last offset up to which that answer holds: a delimiter is
    // searched again only once the tokens pass that offset.
    std::vector<parsersearch::Occurrences> searches;
    searches.reserve(ds.size());
    for (const std::u16string& d : ds) searches.emplace_back(text, d, wildcards);
    std::vector<int64_t> nextAt(ds.size(), -1);
    std::vector<size_t> holdsUpTo(ds.size(), 0);
    std::vector<bool> searched(ds.size(), false);
    size_t offset = 0;
    while (true) {
        int64_t best = -1;
        size_t bestLength = 0;
        for (size_t k = 0; k < ds.size(); k++) {
            if (!searched[k] || offset > holdsUpTo[k]) {
                nextAt[k] = searches[k].firstFrom(offset, &holdsUpTo[k]);
                searched[k] = true;
            }
            const int64_t i = nextAt[k] < 0 ? -1 : nextAt[k] - static_cast<int64_t>(offset);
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
