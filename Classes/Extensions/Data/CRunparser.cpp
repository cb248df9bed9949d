// The string parser's data block, condition, actions, delimiters and expressions.
#include "Data/CRunparser.h"

#include <algorithm>
#include <string>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "StringUtilities.h"

namespace {

// Size handed to the read of the source field; the two switches are read right after it, so it
// decides where they are found.
constexpr int32_t SOURCE_FIELD = 1025;

// The letter-or-digit test of the parser: the code's low 8 bits.
bool isLetterOrDigit(char16_t c) {
    // Dropping the high byte means a character counts by its low one: U+0141 has the low byte
    // 0x41, the code of A, and passes as a letter.
    const uint8_t b = static_cast<uint8_t>(c);
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Writes upper-case hexadecimal without padding: 255 gives "FF". The digits come out lowest first
// and are then copied in reverse; the do loop lets 0 give "0", and eight places hold any 32-bit
// value.
void appendHex(std::u16string& out, uint32_t v) {
    const char16_t* digits = u"0123456789ABCDEF";
    char16_t buffer[8];
    int n = 0;
    do {
        buffer[n++] = digits[v % 16];
        v /= 16;
    } while (v != 0);
    while (n > 0) out.push_back(buffer[--n]);
}

std::u16string decimal(int64_t v) { return asciiToText(std::to_string(v)); }

}  // namespace

bool CRunparser::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // Without a data block the object is still created, with its members left as they were.
    if (file == nullptr) return true;
    file->skipBytes(4);
    source = file->readAStringWithSize(SOURCE_FIELD);
    // The text ends before its first control character from 1 to 9.
    auto cut = std::find_if(source.begin(), source.end(), [](char16_t c) { return c >= 1 && c <= 9; });
    source.erase(cut, source.end());
    caseSensitive = file->readAShort() != 0;
    wildcards = file->readAShort() != 0;
    return true;
}

void CRunparser::setSource(std::u16string_view text) {
    source.assign(text);
    // Tokens hold positions into source, so they have to be cut again whenever the text changes.
    redoTokens();
}

void CRunparser::setSwitches(bool sensitive, bool wild) {
    caseSensitive = sensitive;
    wildcards = wild;
    // The tokens are cut again under the new switches, as for a new source.
    redoTokens();
}

// Condition 0 holds when source consists only of letters, digits, plus signs and percent signs
// followed by two letters or digits. An empty source passes. "a%20b" holds, while "a%2" fails
// because the second character after the sign is absent.
bool CRunparser::condition(int32_t num, CCndExtension*) {
    if (num != 0) return false;
    for (size_t i = 0; i < source.size();) {
        const char16_t c = source[i];
        if (isLetterOrDigit(c) || c == u'+') {
            i++;
        } else if (c == u'%' && i + 2 < source.size() && isLetterOrDigit(source[i + 1]) && isLetterOrDigit(source[i + 2])) {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// ---- Delimiters

void CRunparser::SP_addDelim(std::u16string_view d) {
    // An empty delimiter is ignored and leaves the list and the default as they are.
    if (d.empty()) return;
    // A delimiter found inside an existing one counts as present: with ", " in the list, "," is
    // not added. In that case the default delimiter does not change either.
    for (const std::u16string& e : delims)
        if (getSubstringIndex(e, d, 0) >= 0) return;
    delims.emplace_back(d);
    redoTokens();
    defaultDelim = std::u16string(d);
}

void CRunparser::SP_setDelim(std::u16string_view d, int32_t i) {
    // An index equal to the list's size is allowed and appends; a larger or negative one is
    // ignored, so the list never gets gaps.
    if (i < 0 || static_cast<size_t>(i) > delims.size()) return;
    if (static_cast<size_t>(i) == delims.size())
        delims.emplace_back(d);
    else
        delims[static_cast<size_t>(i)].assign(d);
    // The delimiter just set also becomes the default, whether it was appended or replaced
    // another.
    defaultDelim = std::u16string(d);
    redoTokens();
}

void CRunparser::SP_deleteDelimIndex(int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= delims.size()) return;
    delims.erase(delims.begin() + i);
    // The delimiter that moves into the freed place becomes the default: removing index 1 from
    // ",", ";", "|" makes it "|". Removing the last entry leaves no default, even if others
    // remain.
    if (static_cast<size_t>(i) < delims.size())
        defaultDelim = delims[static_cast<size_t>(i)];
    else
        defaultDelim.reset();
    redoTokens();
}

void CRunparser::SP_deleteDelim(std::u16string_view d) {
    // Compares exactly and takes the first match, whatever the case switch says; an unknown text
    // changes nothing.
    auto found = std::find(delims.begin(), delims.end(), d);
    if (found != delims.end()) SP_deleteDelimIndex(static_cast<int32_t>(found - delims.begin()));
}

void CRunparser::SP_setDefDelimIndex(int32_t i) {
    // An index outside the list keeps the current default. The tokens are not cut again here.
    if (i >= 0 && static_cast<size_t>(i) < delims.size()) defaultDelim = delims[static_cast<size_t>(i)];
}

void CRunparser::SP_setDefDelim(std::u16string_view d) {
    // Only a text that is already in the list can become the default; this never adds one.
    auto found = std::find(delims.begin(), delims.end(), d);
    if (found != delims.end()) defaultDelim = *found;
}

void CRunparser::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    // Copies the parameter into a string of its own, so it does not depend on storage that reading
    // a further parameter might reuse.
    auto text = [&](int32_t n) { return std::u16string(act->getParamExpString(rh, n)); };
    auto integer = [&](int32_t n) { return act->getParamExpression(rh, n); };
    switch (num) {
        case 0: setSource(text(0)); break;
        case 5: delims.clear(); break;
        case 6: SP_addDelim(text(0)); break;
        case 7: {
            // Read into a local first, because C++ leaves the order of evaluating call arguments
            // open and parameter 0 should be read before parameter 1.
            std::u16string d = text(0);
            SP_setDelim(d, integer(1));
            break;
        }
        case 8: SP_deleteDelimIndex(integer(0)); break;
        case 9: SP_deleteDelim(text(0)); break;
        case 10: SP_setDefDelimIndex(integer(0)); break;
        case 11: SP_setDefDelim(text(0)); break;
        // Actions 18 to 21 change one switch each and pass the other's current value through, so
        // that it is kept.
        case 18: setSwitches(false, wildcards); break;
        case 19: setSwitches(true, wildcards); break;
        case 20: setSwitches(caseSensitive, false); break;
        case 21: setSwitches(caseSensitive, true); break;
        default: break;
    }
}

// ---- Expressions

namespace {
// The parameters of each expression in order: t a text, n an integer.
const char* parameterKinds(int32_t num) {
    // expression fetches one parameter per letter, in this order, so a string must match the
    // number and kinds of parameters its expression is given. Numbers not listed take none.
    switch (num) {
        case 2: case 3: case 16: case 20: case 29: case 34: return "n";
        case 4: case 35: return "nn";
        case 5: case 7: case 8: case 9: case 17: case 18: case 21: case 27: case 28: case 38: case 39: case 40: return "t";
        case 6: case 11: case 25: case 26: case 32: case 33: return "tn";
        case 10: return "tt";
        default: return "";
    }
}
bool answersNumber(int32_t num) {
    switch (num) {
        // Has to agree with numberExpression: a number listed here without a case there answers 0,
        // and one with a case only there is sent to textExpression, which answers an empty text.
        case 1: case 5: case 6: case 7: case 8: case 17: case 19: case 21: case 23: case 24: case 32: case 33: case 40:
            return true;
        default: return false;
    }
}
}  // namespace

// Fetches the parameters, then hands over to numberExpression or textExpression, which are const;
// only expressions 39 and 40 change the object.
CValue* CRunparser::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr || num < 0 || num > 41) return nullptr;
    std::vector<std::u16string> texts;
    std::vector<int32_t> numbers;
    for (const char* k = parameterKinds(num); *k != 0; k++) {
        CValue* v = ho->getExpParam();
        // A null parameter is replaced by an empty text or 0, so the vectors keep their expected
        // lengths.
        if (*k == 't')
            texts.push_back(v != nullptr ? v->getString() : std::u16string());
        else
            numbers.push_back(v != nullptr ? v->getInt() : 0);
    }
    if (num == 39 || num == 40) {
        // texts[0] exists because parameterKinds gives "t" for both numbers. They set a new source
        // and answer an empty text or 0.
        setSource(texts[0]);
        return num == 39 ? rh->getTempString(u"") : rh->getTempValue(0);
    }
    if (answersNumber(num)) return rh->getTempValue(numberExpression(num, texts, numbers));
    return rh->getTempString(textExpression(num, texts, numbers));
}

int32_t CRunparser::numberExpression(int32_t num, const std::vector<std::u16string>& t, const std::vector<int32_t>& n) const {
    const std::u16string noText;
    const std::u16string& t0 = t.empty() ? noText : t[0];
    const int32_t n0 = n.empty() ? 0 : n[0];
    switch (num) {
        case 1: return static_cast<int32_t>(source.size());
        case 5: return static_cast<int32_t>(occurrences(t0).size());
        // The start is counted from 1 and turned into an offset from 0: 1 becomes 0, and 0 or a
        // negative number also starts at the beginning.
        case 6: return getSubstringIndex(source, t0, std::max(1, n0) - 1);
        case 7: return getSubstringIndex(source, t0, 0);
        // Walks all occurrences and takes the last, or answers -1 when there is none.
        case 8: {
            std::vector<int32_t> found = occurrences(t0);
            return found.empty() ? -1 : found.back();
        }
        case 17: return t0.empty() ? 0 : t0[0];
        case 19: return static_cast<int32_t>(delims.size());
        case 21:
            // Finds the first delimiter that contains the text, not only one that equals it. The
            // position is counted from 0, and -1 means none.
            for (size_t k = 0; k < delims.size(); k++)
                if (getSubstringIndex(delims[k], t0, 0) >= 0) return static_cast<int32_t>(k);
            return -1;
        case 23:
            if (!defaultDelim) return -1;
            for (size_t k = 0; k < delims.size(); k++)
                if (getSubstringIndex(delims[k], *defaultDelim, 0) >= 0) return static_cast<int32_t>(k);
            return -1;
        case 24: return static_cast<int32_t>(tokensE.size());
        case 32: return listFind(t0, n.size() > 0 ? n[0] : 0, true);
        case 33: return listFind(t0, n.size() > 0 ? n[0] : 0, false);
        default: return 0;
    }
}

// Gives the position, counted from 1, of the k-th matching token, or 0 when there are fewer. With
// tokens "a", "b", "a" and k = 2, a search for "a" gives 3. whole asks for the entire token to
// match instead of a part.
int32_t CRunparser::listFind(std::u16string_view t, int32_t k, bool whole) const {
    if (k < 1 || t.empty()) return 0;
    int32_t seen = 0;
    for (size_t i = 0; i < tokensE.size(); i++) {
        const std::u16string& token = tokensE[i].text;
        if (whole ? substringMatches(token, t) : getSubstringIndex(token, t, 0) != -1)
            if (++seen == k) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

std::u16string CRunparser::textExpression(int32_t num, const std::vector<std::u16string>& t, const std::vector<int32_t>& n) const {
    const std::u16string noText;
    const std::u16string& t0 = t.empty() ? noText : t[0];
    // Held in 64 bits so that sums such as n0 + count below cannot overflow when both parameters
    // are near the 32-bit limit.
    const int64_t n0 = n.empty() ? 0 : n[0];
    const int64_t n1 = n.size() > 1 ? n[1] : 0;
    const int64_t length = static_cast<int64_t>(source.size());
    const int64_t tokens = static_cast<int64_t>(tokensE.size());
    // Turns a token number counted from 1 into an index; callers must check 1 to tokens first.
    auto token = [&](int64_t k) -> const parserElement& { return tokensE[static_cast<size_t>(k - 1)]; };
    switch (num) {
        case 0: return source;
        // A count beyond the text gives an empty result rather than the whole text; a count equal
        // to the length gives all of it.
        case 2: return n0 >= 0 && n0 <= length ? source.substr(0, static_cast<size_t>(n0)) : std::u16string();
        case 3: return n0 >= 0 && n0 <= length ? source.substr(static_cast<size_t>(length - n0)) : std::u16string();
        case 4: {
            // A negative count is taken as 0. The start is counted from 0 here: from "abcdef",
            // start 2 and count 3 give "cde".
            const int64_t count = std::max<int64_t>(0, n1);
            if (n0 < 0 || n0 + count > length) return {};
            return source.substr(static_cast<size_t>(n0), static_cast<size_t>(count));
        }
        case 9: return removedOrReplaced(t0, nullptr);
        case 10: return removedOrReplaced(t0, t.size() > 1 ? &t[1] : &noText);
        case 11:
            // The position is counted from 1 and the text goes in front of that character: "X" at
            // 2 in "abc" gives "aXbc". Position length + 1 is refused, so this does not append.
            if (n0 < 1 || n0 > length) return {};
            return source.substr(0, static_cast<size_t>(n0 - 1)) + t0 + source.substr(static_cast<size_t>(n0 - 1));
        case 12: return std::u16string(source.rbegin(), source.rend());
        case 13: return toUpperText(source);
        case 14: return toLowerText(source);
        case 15: return urlEncoded();
        case 16: return std::u16string(1, static_cast<char16_t>(static_cast<uint32_t>(n0) & 0xFFFF));
        // Lists the decimal codes of the characters with t0 between them: "AB" with "," gives
        // "65,66".
        case 18: {
            std::u16string out;
            for (size_t i = 0; i < source.size(); i++) {
                if (i > 0) out += t0;
                out += decimal(source[i]);
            }
            return out;
        }
        // Delimiters are numbered from 0, whereas the token expressions count from 1.
        case 20: return n0 >= 0 && n0 < static_cast<int64_t>(delims.size()) ? delims[static_cast<size_t>(n0)] : std::u16string();
        case 22: return defaultDelim.value_or(std::u16string());
        case 25: {
            if (n0 < 1 || n0 > tokens) return {};
            const parserElement& e = token(n0);
            // Keeps the text before the token and after its end, so t0 takes the token's place.
            // Case 26 resumes at the token's start instead, which inserts t0 before it.
            return source.substr(0, static_cast<size_t>(e.index)) + t0 + source.substr(static_cast<size_t>(e.endIndex));
        }
        case 26: {
            if (n0 < 1 || n0 > tokens) return {};
            const parserElement& e = token(n0);
            return source.substr(0, static_cast<size_t>(e.index)) + t0 + source.substr(static_cast<size_t>(e.index));
        }
        case 27: return source + t0;
        case 28: return t0 + source;
        case 29: return n0 >= 1 && n0 <= tokens ? token(n0).text : std::u16string();
        case 30: return tokensE.empty() ? std::u16string() : tokensE.front().text;
        case 31: return tokensE.empty() ? std::u16string() : tokensE.back().text;
        case 34: {
            if (n0 < 1 || n0 > tokens) return {};
            const parserElement& e = token(n0);
            // Takes out the token alone; the delimiters on both sides stay, so removing token 2 of
            // "a,b,c" gives "a,,c".
            return source.substr(0, static_cast<size_t>(e.index)) + source.substr(static_cast<size_t>(e.endIndex));
        }
        case 35: {
            if (n0 < 1 || n1 < 1 || n0 > tokens || n1 > tokens) return {};
            if (n0 == n1) return source;
            // The views point into tokensE, so the tokens must stay unchanged until the new text
            // is assembled.
            std::vector<std::u16string_view> texts;
            for (const parserElement& e : tokensE) texts.push_back(e.text);
            std::swap(texts[static_cast<size_t>(n0 - 1)], texts[static_cast<size_t>(n1 - 1)]);
            return withTokenTexts(texts);
        }
        case 36: return reordered(false);
        case 37: return reordered(true);
        case 38: return changedDelims(t0);
        case 41: return md5(source);
        default: return {};
    }
}

// Rebuilds source with new token texts while everything between tokens stays in place: "b, a" with
// the texts "a" and "b" gives "a, b". Tokens must be in ascending order without overlap, since the
// length of each gap is an unsigned difference.
std::u16string CRunparser::withTokenTexts(const std::vector<std::u16string_view>& texts) const {
    std::u16string out;
    size_t cut = 0;
    for (size_t i = 0; i < tokensE.size() && i < texts.size(); i++) {
        out.append(source, cut, static_cast<size_t>(tokensE[i].index) - cut);
        out += texts[i];
        cut = static_cast<size_t>(tokensE[i].endIndex);
    }
    // The tail after the last token. The limit matters because append throws when its start lies
    // beyond the end of the string.
    out.append(source, std::min(cut, source.size()));
    return out;
}

// Sorts only the token texts; the delimiters keep their places through withTokenTexts. Without
// tokens the result is empty, not the source.
std::u16string CRunparser::reordered(bool descending) const {
    if (tokensE.empty()) return {};
    std::vector<std::u16string_view> texts;
    for (const parserElement& e : tokensE) texts.push_back(e.text);
    auto less = [&](std::u16string_view a, std::u16string_view b) {
        return caseSensitive ? a < b : compareCaseInsensitive(a, b) < 0;
    };
    if (descending)
        std::stable_sort(texts.begin(), texts.end(), [&](auto a, auto b) { return less(b, a); });
    else
        std::stable_sort(texts.begin(), texts.end(), less);
    return withTokenTexts(texts);
}

std::u16string CRunparser::changedDelims(std::u16string_view d) const {
    if (!defaultDelim || tokensE.empty()) return {};
    const std::u16string& D = *defaultDelim;
    std::u16string out;
    size_t cut = 0;
    for (const parserElement& e : tokensE) {
        const size_t at = static_cast<size_t>(e.index);
        // When the default delimiter stands directly before the token, the whole gap since the
        // previous token becomes one d; otherwise the gap is copied. With "," as the default and
        // ";" as d, "a,b" becomes "a;b". The test for at >= D.size() keeps the subtraction from
        // wrapping.
        if (at >= D.size() && std::u16string_view(source).substr(at - D.size(), D.size()) == D)
            out += d;
        else
            out.append(source, cut, at - cut);
        out += e.text;
        cut = static_cast<size_t>(e.endIndex);
    }
    std::u16string_view rest = std::u16string_view(source).substr(std::min(cut, source.size()));
    // After the last token, only a rest that is exactly the default delimiter is exchanged; a
    // longer rest is copied unchanged.
    if (rest == D)
        out += d;
    else
        out += rest;
    return out;
}

std::vector<int32_t> CRunparser::occurrences(std::u16string_view t) const {
    std::vector<int32_t> found;
    // When case does not matter, text and pattern are both lowered. The positions found are used
    // on source itself, so lowering has to keep every character at its place.
    const std::u16string lowered = caseSensitive ? std::u16string() : parsersearch::lowerUnits(source);
    const std::u16string pattern = caseSensitive ? std::u16string(t) : parsersearch::lowerUnits(t);
    parsersearch::Occurrences walk(caseSensitive ? std::u16string_view(source) : std::u16string_view(lowered), pattern, wildcards);
    for (int32_t at; (at = walk.next()) >= 0;) found.push_back(at);
    return found;
}

std::u16string CRunparser::removedOrReplaced(std::u16string_view t, const std::u16string* replacement) const {
    const std::vector<int32_t> found = occurrences(t);
    if (found.empty()) return source;
    std::u16string out;
    size_t cut = 0;
    for (int32_t at : found) {
        // Skips a match that begins inside the one just handled. For a two-letter text found at 0
        // and 1, only the first is replaced, and copying goes on from 2.
        if (static_cast<size_t>(at) < cut) continue;
        out.append(source, cut, static_cast<size_t>(at) - cut);
        if (replacement != nullptr) out += *replacement;
        // Moves past the match by the length of t, limited to the end of source so that the append
        // calls get a valid start.
        cut = std::min(source.size(), static_cast<size_t>(at) + t.size());
    }
    out.append(source, cut);
    return out;
}

std::u16string CRunparser::urlEncoded() const {
    std::u16string out;
    for (size_t i = 0; i < source.size(); i++) {
        const char16_t c = source[i];
        if (isLetterOrDigit(c)) {
            out.push_back(c);
        } else if (c == u' ') {
            out.push_back(u'+');
        } else if (c == 13) {
            out.push_back(u'+');
            // A carriage return takes the following character with it, so a CR LF pair gives a
            // single plus sign: "a", CR, LF, "b" becomes "a+b".
            i++;
        } else {
            out.push_back(u'%');
            // Writing the quotient and the remainder separately keeps a leading zero for small
            // codes: tab, 9, gives "%09", and a slash, 0x2F, gives "%2F".
            appendHex(out, c / 16u);
            appendHex(out, c % 16u);
        }
    }
    return out;
}

// Each openObject and the openList need a close of their own: the one in the loop ends a token,
// the last one ends the list.
void CRunparser::dumpFields(DumpSink& sink) {
    sink.text("source", source);
    sink.openList("tokens");
    for (const parserElement& e : tokensE) {
        sink.openObject("");
        sink.text("text", e.text);
        sink.integer("index", e.index);
        sink.close();
    }
    sink.close();
}
