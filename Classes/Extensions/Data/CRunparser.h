// The string parser object ("parser", "parse"): one source text and a list of delimiters, the
// tokens the delimiters cut the source into, and 42 expressions of text and list functions on them.
// Searches and comparisons follow two switches: case sensitivity, and wildcards ("*" any run of
// characters, "?" any one character of the searched text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CRunExtension.h"

// Searching with the object's switches. Texts lower-cased for a case-insensitive search are
// lowered one UTF-16 unit at a time, so positions stay those of the original text.
namespace parsersearch {

// The text lowered one unit at a time (u_tolower).
std::u16string lowerUnits(std::u16string_view text);

// One piece of a wildcard pattern (no "*") made ready for many searches in one text. A search
// from `from` for the piece in the text's rest from `alignStart` gives each "?" the character of
// the rest at the first alignment (from the rest's start) that gives a place, and answers that
// place. Positions whose characters under the "?" are equal form one class: the answer is the
// first alignment whose class has a place from `from`, found in logarithmic time, so that every
// search costs the same whatever the text's length.
class PieceIndex {
public:
    PieceIndex(std::u16string_view text, std::u16string_view piece);
    // The place in the text of the piece searched in text[alignStart, ...) from `from`
    // (alignStart <= from), or -1.
    int32_t find(size_t alignStart, size_t from) const;
    size_t size() const { return piece_.size(); }
    // Whether the piece holds no "?".
    bool plain() const { return plain_; }

private:
    int32_t firstAlignment(size_t alignStart, int32_t from) const;  // first position >= alignStart with key >= from
    bool sameUnderWildcards(size_t a, size_t b) const;
    bool literalsAt(size_t p) const;

    std::u16string_view text_, piece_;
    bool plain_ = true;                // no "?": an ordinary search
    // A plain piece's last search: from `lastFrom_` it was first at `lastAt_` (-1: nowhere), which
    // answers every search from a start between the two, so that searches from rising starts, as
    // tokens and walks make them, read the text once.
    mutable size_t lastFrom_ = SIZE_MAX;
    mutable int32_t lastAt_ = -1;
    std::vector<int32_t> places_;      // where the piece's other characters are, in order
    std::vector<int32_t> classStart_;  // each class's places, classStart_[c] to classStart_[c + 1] in classPlaces_
    std::vector<int32_t> classPlaces_;
    std::vector<int32_t> classOf_;     // of each position
    std::vector<int32_t> tree_;        // the largest last place of a class over each range of positions
    size_t leaves_ = 0;
};

// The occurrences of a pattern in a text, one after the other: occurrence k is the walk's k-th
// step (the first is 0). An empty text or pattern has none. Both texts are taken as given (lowered
// already for a case-insensitive search).
class Occurrences {
public:
    Occurrences(std::u16string_view text, std::u16string_view pattern, bool wildcards);
    // The index of the next occurrence, or -1 (and -1 from then on).
    int32_t next();
    // The first occurrence in text[offset, ...), as a search in that rest alone finds it, as an
    // index in the whole text; -1 when there is none. With `holdsUpTo`, also the last offset up to
    // which a search from a later offset answers the same (SIZE_MAX: every later offset; `offset`
    // itself for a pattern with "?", whose pieces take their characters from the rest).
    int32_t firstFrom(size_t offset, size_t* holdsUpTo = nullptr) const;
    // The wildcard pattern's pieces between "*", each ready for searches.
    const std::vector<PieceIndex>& pieces() const { return pieces_; }

private:
    // One pass of the pieces from the start; -1 when it fails. With `holdsUpTo`, as firstFrom.
    int32_t place(size_t alignStart, size_t start, size_t* holdsUpTo = nullptr) const;

    std::u16string_view text_, pattern_;
    bool wildcards_;
    std::vector<PieceIndex> pieces_;  // the non-empty pieces between "*"
    int64_t previous_ = -1;           // the last answer
    bool ended_ = false;
};

// The first place from `from` of a wildcard pattern's piece, its "?" taking the characters of the
// text at the first alignment that gives a place; -1 when none does. Tries every alignment: the
// direct form of PieceIndex's search.
int32_t findPiece(std::u16string_view text, std::u16string_view piece, size_t from);
// The index of occurrence k (from 0) of the pattern, or -1.
int32_t indexOf(std::u16string_view text, std::u16string_view pattern, int32_t k, bool wildcards);
// Whether the pattern matches the whole text.
bool matches(std::u16string_view text, std::u16string_view pattern, bool wildcards);

}  // namespace parsersearch

class CRunparser : public CRunExtension {
public:
    struct parserElement {
        std::u16string text;
        int32_t index = 0;     // of its first character in the source
        int32_t endIndex = 0;  // index + length of text
    };

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The searches of the object's switches.
    int32_t getSubstringIndex(std::u16string_view text, std::u16string_view pattern, int32_t k) const;
    bool substringMatches(std::u16string_view text, std::u16string_view pattern) const;

    // The source cut at the delimiters into tokens.
    void redoTokens();
    void setSource(std::u16string_view text);
    void setSwitches(bool caseSensitive, bool wildcards);

    // Delimiter operations (actions 6 to 11).
    void SP_addDelim(std::u16string_view d);
    void SP_setDelim(std::u16string_view d, int32_t i);
    void SP_deleteDelimIndex(int32_t i);
    void SP_deleteDelim(std::u16string_view d);
    void SP_setDefDelimIndex(int32_t i);
    void SP_setDefDelim(std::u16string_view d);

    // Expressions whose answer is a text, by number; the parameters as the event program gives them.
    std::u16string textExpression(int32_t num, const std::vector<std::u16string>& texts, const std::vector<int32_t>& numbers) const;
    // Expressions whose answer is a number.
    int32_t numberExpression(int32_t num, const std::vector<std::u16string>& texts, const std::vector<int32_t>& numbers) const;

    std::u16string source;
    bool caseSensitive = false;
    bool wildcards = false;
    std::vector<std::u16string> delims;
    // Its own text, so that it outlives the delimiter it was taken from; none after the last
    // delimiter was deleted.
    std::optional<std::u16string> defaultDelim = std::u16string();
    std::vector<parserElement> tokensE;

private:
    // The source with the tokens' texts given in place of theirs, everything between them kept.
    // The indexes of every occurrence of the text in the source, in one walk.
    std::vector<int32_t> occurrences(std::u16string_view t) const;
    std::u16string withTokenTexts(const std::vector<std::u16string_view>& texts) const;
    std::u16string reordered(bool descending) const;
    std::u16string changedDelims(std::u16string_view d) const;
    std::u16string removedOrReplaced(std::u16string_view t, const std::u16string* replacement) const;
    std::u16string urlEncoded() const;
    int32_t listFind(std::u16string_view t, int32_t k, bool whole) const;
};
