#include "ExpressionArguments.h"

#include <algorithm>
#include <array>
#include <vector>

#include "CChunk.h"
#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtLoader.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "Log.h"

namespace exparguments {
namespace {

constexpr int OWN_EXPRESSIONS_FROM = 80;         // the kinds' own expressions come after the common ones
constexpr int EXTENSION_TYPES_FROM = 32;
constexpr int MAX_LEVELS = 160;       // nested calls and parentheses passed at once, as deep as evaluation goes
constexpr int UNCOUNTED = -2;              // a level without a count: a call of unknown count

// The system object's functions (type -1).
int systemFunctionArguments(int n) {
    switch (n) {
        case 19: case 20: case 40: case 41: case 59: return 2;
        case 21: case 42: case 53: case 54: return 3;
        case 1: case 2: case 4: case 5: case 22: case 46: case 48: case 49: case 51: case 52: return 1;
        default: return (n >= 10 && n <= 18) || (n >= 28 && n <= 35) || (n >= 43 && n <= 45) ? 1 : 0;
    }
}

// The expressions of the system types and of the object kinds, numbers below 80 common to every
// kind from 2 up.
int routineArguments(int type, int n) {
    switch (type) {
        case -1: return systemFunctionArguments(n);
        case -2: return n == 1 || n == 2 || (n >= 6 && n <= 9) ? 1 : 0;  // sound: a sample or a channel
        case -3: return n == 9 ? 2 : 0;                                 // frame: what lies at a point
        default: break;
    }
    if (type < 2) return 0;
    if (n < OWN_EXPRESSIONS_FROM) return n == 13 || n == 30 || n == 31 ? 1 : 0;  // flag, alterable value and string
    if (type == 2 && n == 80) return 2;                                // an active's pixel colour
    if ((type == 3 && n == 82) || (type == 9 && (n == 81 || n == 82))) return 1;
    return 0;
}

CExtLoader* extensionList(CRun* rh) {
    return rh != nullptr && rh->rhApp != nullptr ? rh->rhApp->extLoader.get() : nullptr;
}

// An extension kind's count for its own expression n (from 0): none without the list.
int countIn(const CExtLoader* list, int16_t type, int32_t n) {
    return list != nullptr ? CExtMaker::argumentsOf(list->getExpressionArguments(type), n) : UNKNOWN;
}

// A function token's count, the extension kinds' taken from `list`.
int countOf(const CExtLoader* list, tagEXP token) {
    const int16_t type = token.expType();
    const int n = token.expNum();
    if (type >= EXTENSION_TYPES_FROM && n >= OWN_EXPRESSIONS_FROM) return countIn(list, type, n - OWN_EXPRESSIONS_FROM);
    return routineArguments(type, n);
}

// In operator position: whether the code is an operator (the evaluator applies any code below the
// ending codes as one).
bool isOperator(int32_t e) { return e != EXP_END && !isEndingCode(e); }
// Whether the token is one of the operator tokens themselves, which cannot begin an operand.
bool isOperatorToken(int32_t e) { return (e & 0xFFFF) == 0 && e > 0 && e < EXP_PARENTH_CLOSE; }

// What a token standing where an operand may begin (after a call of unknown count, or after an
// ending token) can be. Only the opening parenthesis is an operand with a negative code; an object
// expression holds its handle and object-list index, so a token of an object type without those 4
// bytes is an ending token; a code below the ending codes cannot end anything. Other tokens may be
// either: an operand, or an ending token whose code looks like one. The caller tells the end token
// and the operator tokens apart first.
enum class Role { OPERAND, ENDING, EITHER };
Role roleOf(tagEXP t) {
    const int32_t e = t.expCode();
    if (e == EXP_PARENTH_OPEN || isOperator(e)) return Role::OPERAND;
    if (e < 0 || t.expType() == 0) return Role::ENDING;
    if (t.expType() > 0 && t.expSize() - tagEXP::HEADER < 4) return Role::ENDING;
    return Role::EITHER;
}

// What follows a call of unknown count or an ending token, where an argument would begin: an
// argument, none (an operator, an ending token or the end), a minus (a unary one beginning an
// argument, or a subtraction), or a token that may be an operand or an ending token.
enum class Next { ARGUMENT, NONE, MINUS, EITHER };
Next nextOf(tagEXP t) {
    const int32_t e = t.expCode();
    if (e == EXP_MINUS) return Next::MINUS;
    if (e == EXP_END || isOperatorToken(e)) return Next::NONE;
    switch (roleOf(t)) {
        case Role::OPERAND: return Next::ARGUMENT;
        case Role::ENDING: return Next::NONE;
        case Role::EITHER: break;
    }
    return Next::EITHER;
}

// ---- Learning the file's ending codes.

// What learning sees of the file: the codes that closed parentheses and counted calls and those
// that separated their arguments.
struct Sightings {
    int32_t closing = 0, separating = 0;
    bool closed = false, separated = false, clash = false;
    void ending(int32_t code, bool closes) {
        int32_t& seen = closes ? closing : separating;
        bool& met = closes ? closed : separated;
        if (met && seen != code) clash = true;
        seen = code, met = true;
        if (closed && separated && closing == separating) clash = true;
    }
};

// Reads one expression for the endings of the constructs whose ending is certain: parentheses and
// calls of known count that hold no call without a count. A call without a count is read through
// while what it takes is plain (an operand or an operator after its token or after an ending token
// in it). Followed by a minus, it may or may not open a construct, but the tokens after the minus
// stand where they stand either way: the constructs opened after it close where they close however
// the call is read, and teach. The reading ends where the codes are needed: at an ending token that
// may end such a call, and where a token's place depends on how a call is read.
void learnFrom(CRun* rh, tagEXP at, Sightings& seen) {
    constexpr int16_t UNSURE = -3;  // a call followed by a minus: whatever lies under it is not known
    struct Level {
        int16_t left;  // separators still to come, UNCOUNTED or UNSURE
        bool holds;    // holds a call without a count: its endings teach nothing
    };
    std::array<Level, MAX_LEVELS> levels;
    int depth = 0;
    bool operand = true;
    while (!at.isEnd()) {
        const int32_t e = at.expCode();
        if (operand) {
            if (e != EXP_MINUS) {
                int m = e == EXP_PARENTH_OPEN ? 1 : at.expType() != 0 ? argumentCount(rh, at) : 0;
                if (m == UNKNOWN) {
                    for (int d = 0; d < depth; d++) levels[static_cast<size_t>(d)].holds = true;
                    switch (nextOf(at.next())) {
                        case Next::ARGUMENT: m = UNCOUNTED; break;
                        case Next::NONE: m = 0; break;
                        case Next::MINUS: m = UNSURE; break;
                        case Next::EITHER: return;
                    }
                }
                if (m != 0 && depth == MAX_LEVELS) return;
                if (m == UNSURE) {
                    levels[static_cast<size_t>(depth++)] = {UNSURE, true};
                    at = at.next().next();  // the call and the minus: an operand follows either way
                    continue;
                }
                if (m != 0)
                    levels[static_cast<size_t>(depth++)] = {static_cast<int16_t>(m == UNCOUNTED ? UNCOUNTED : m - 1), false};
                else
                    operand = false;
            }
            at = at.next();
            continue;
        }
        if (isOperator(e)) {
            operand = true;
        } else {
            if (depth == 0) return;  // the parameter ends here: nothing is closed
            Level& l = levels[static_cast<size_t>(depth - 1)];
            if (l.left == UNSURE) return;
            bool closes;
            if (l.left == UNCOUNTED) {
                const Next next = nextOf(at.next());
                if (next == Next::MINUS || next == Next::EITHER) return;
                closes = next == Next::NONE;
            } else {
                closes = l.left == 0;
                if (!l.holds) seen.ending(e, closes);
            }
            if (!closes) {
                if (l.left != UNCOUNTED) l.left--;
                operand = true;
            } else {
                depth--;
            }
        }
        at = at.next();
    }
}

// Reads every frame's program of the application's file once for its two ending codes.
void learnEndings(CRun* rh, CExtLoader& list) {
    Sightings seen;
    CRunApp* app = rh->rhApp;
    CFile* file = app != nullptr ? app->file : nullptr;
    if (file != nullptr) {
        const int32_t saved = file->getFilePointer();
        const bool failed = file->failed();
        // The frames' programs were each loaded once already, and a damaged one said so then.
        const platform::LogSink saying = platform::setLogSink([](const std::string&) {});
        const size_t frames = std::min(app->frameOffsets.size(), static_cast<size_t>(std::max(app->frameMaxIndex, 0)));
        for (size_t i = 0; i < frames; i++) {
            file->clearFailed();
            file->seek(app->frameOffsets[i]);
            walkChunks(*file, [&](CChunk& chunk, CFile& f) {
                if (static_cast<uint16_t>(chunk.chID) != 0x333D) return true;
                CEventProgram program(app);
                if (program.load(f, chunk.chSize))
                    program.forEachParam([&](tagEVT, tagEVP p) {
                        if (isExpressionParam(p.evpCode())) learnFrom(rh, p.firstToken(), seen);
                    });
                return false;  // one program a frame
            });
        }
        platform::setLogSink(saying);
        file->seek(saved);
        if (!failed) file->clearFailed();
    } else if (rh->rhEvtProg != nullptr) {
        // A run without a data file (tests building a program in memory): its own program.
        rh->rhEvtProg->forEachParam([&](tagEVT, tagEVP p) {
            if (isExpressionParam(p.evpCode())) learnFrom(rh, p.firstToken(), seen);
        });
    }
    if (seen.closed && !seen.clash) {
        list.endings = CExtLoader::Endings::LEARNED;
        list.closingCode = seen.closing;
        list.separatorCode = seen.separated ? seen.separating : 0;  // 0: no separator seen
        return;
    }
    list.endings = CExtLoader::Endings::UNTOLD;
    platform::logLine(
        "The data file does not tell which token closes a function's arguments: expressions of extensions "
        "the engine does not know are read by the tokens that follow them");
}

// The file's endings, learned at first need; null when the file does not tell them.
const CExtLoader* learned(CRun* rh) {
    CExtLoader* list = extensionList(rh);
    if (list == nullptr) return nullptr;
    if (list->endings == CExtLoader::Endings::UNKNOWN) learnEndings(rh, *list);
    return list->endings == CExtLoader::Endings::LEARNED ? list : nullptr;
}

bool isLearnedEnding(const CExtLoader& codes, int32_t e) {
    return e == codes.closingCode || (codes.separatorCode != EXP_END && e == codes.separatorCode);
}

// A token with the bytes of a system function that holds no data and a code that ends an expression
// in operator position: where an argument may begin it may be either, the function or an ending
// (when the file tells its codes, only a token of one of them). The reading takes it both ways.
bool mayBeEnding(const CExtLoader* codes, tagEXP t) {
    const int32_t e = t.expCode();
    if (e <= 0 || !isEndingCode(e) || t.expType() >= 0 || t.expSize() != tagEXP::HEADER) return false;
    return codes == nullptr || codes->separatorCode == EXP_END || isLearnedEnding(*codes, e);
}

// The tokens of an expression that may be an ending or a function and that a reading takes as
// endings, by their offsets from the expression's first token.
struct TakenAsEndings {
    const uint8_t* start = nullptr;
    const std::vector<uint32_t>* offsets = nullptr;
    bool ends(tagEXP t) const {
        return offsets != nullptr && t.p >= start &&
               std::binary_search(offsets->begin(), offsets->end(), static_cast<uint32_t>(t.p - start));
    }
};

// Whether an ending token in operator position closes a call without a count (rather than
// separating two of its arguments). When the file does not tell, an argument follows a separator;
// a minus may begin one or be a subtraction after the closing: the reading decides, and this
// answers the closing.
bool closesUncounted(const CExtLoader* codes, tagEXP ending, const TakenAsEndings& taken) {
    if (ending.isEnd()) return true;
    if (codes != nullptr) return ending.expCode() == codes->closingCode;
    const tagEXP next = ending.next();
    if (mayBeEnding(codes, next)) return taken.ends(next);
    const Next n = nextOf(next);
    return n == Next::NONE || n == Next::MINUS;
}

// How the token after a call without a count reads: an argument, no argument, or a minus that may
// be either (a unary minus beginning an argument, or a subtraction after a call without any). A
// token that may be an ending or a function is what the reading takes it for; any other that may
// be an operand or an ending is an operand (an object expression holds data an ending has not).
enum class After { ARGUMENT, NONE, MINUS };
After afterCall(const CExtLoader* codes, tagEXP call, const TakenAsEndings& taken) {
    const tagEXP next = call.next();
    switch (nextOf(next)) {
        case Next::ARGUMENT: return After::ARGUMENT;
        case Next::NONE: return After::NONE;
        case Next::MINUS: return After::MINUS;
        case Next::EITHER: break;
    }
    return mayBeEnding(codes, next) && taken.ends(next) ? After::NONE : After::ARGUMENT;
}

// ---- Calls without a count followed by a minus.
//
// Such a call either takes arguments (the minus is a unary one beginning the first) or none (the
// minus is a subtraction); when the file does not tell its codes, an ending token inside such a call
// followed by a minus likewise either separates (the minus begins the next argument) or closes it
// (the minus subtracts). Where each token stands, operand or operator, does not depend on which: the
// minus is followed by an operand either way. So one pass over the expression lists what its
// structure holds in order: the constructs known to open (a parenthesis needs no separator and a
// closing; a counted call with n arguments needs n - 1 separators and a closing; a call without a
// count followed by an operand takes any number), the calls followed by a minus, and the ending
// tokens, each a closing or a separator (by the file's codes; when the file does not tell, a counted
// call and a parenthesis go by what they still need and a call without a count by what follows the
// token, a minus leaving it open).
//
// A reading decides each open choice; it is allowed when every ending token is one that the
// innermost open construct can take (a separator where it has room for one, a closing where it
// needs no more separators, none at the expression's own level) and every construct is closed at
// the end. Of two allowed readings, the one whose first differing choice reads the minus as a
// subtraction is taken (the call takes no arguments, the ending closes).
//
// The reading is found in three passes over the list. Forwards, the depths (numbers of open
// constructs) a reading can have at each entry, at most. Backwards, for each entry and each of those
// depths up to the deepest evaluation goes, the set of stacks of open constructs (each construct by
// what it still needs) from which the rest of the expression can be read to its end: a set is kept
// as a shared graph of nodes, one per distinct set, a node giving by the innermost construct the set
// of stacks under it, so each entry makes its sets from the next one's in a few steps a depth (the
// union of two sets, for a choice, meets the nodes the two share at once). Forwards again, it
// follows the one stack the reading builds and takes at each choice the subtraction when the stack
// that leaves is in the next entry's set, which costs a walk of the stack. The work is bounded by
// the entries times the depths they can have. A reading is found exactly when one is allowed that
// evaluation can follow; when none is, no such call takes arguments (a damaged file), or, when one
// is allowed only deeper than evaluation goes, the expression is too deep to be evaluated. Every
// ending follows the one rule for endings (mayClose, maySeparate), in the structure and in the
// passes alike.
struct Reading {
    const CRun* rh = nullptr;
    const uint8_t* start = nullptr;  // the expression's first token
    bool read = false;
    const KeptReading* kept = nullptr;  // once read: the program's reading, or null for `own`
    KeptReading own;                    // the reading of tokens no program keeps
    const KeptReading& found() const { return kept != nullptr ? *kept : own; }
};
// The expressions being evaluated, innermost last: an expression may be evaluated while another is
// under way (from inside an argument). Kept with their capacity (so an entry may move when one is
// added: what is read is reached through the entry).
std::vector<Reading> readings;
size_t readingDepth = 0;

// The structure of an expression, item by item.
enum class Item { OPENS, MAY_OPEN, SEPARATES, CLOSES, ENDS_EITHER };
// For an ending the file does not tell: what follows it says; EITHER also marks the calls that may
// open (every choice).
enum class Hint : uint8_t { CLOSES, SEPARATES, EITHER };
constexpr int ANY = -1;  // a construct that takes any number of separators

// Whether the code is one of the nine binary operators.
bool isBinaryOperator(int32_t e) { return e >= EXP_PLUS && e <= EXP_XOR && (e & 0x1FFFF) == 0; }

// Whether a token met in operator position can end an argument or a parenthesis: an ending token
// without data (an object's token, or the opening parenthesis, ends the evaluation there but is no
// file's ending), by the file's codes when it tells them.
bool mayEnd(const CExtLoader* codes, tagEXP t) {
    const int32_t e = t.expCode();
    if (e == EXP_PARENTH_OPEN || t.expSize() != tagEXP::HEADER) return false;
    if (codes == nullptr) return true;
    return e == codes->closingCode || (codes->separatorCode != EXP_END ? e == codes->separatorCode : true);
}

// Lists the expression's structure to `visit`; answers where it ends, and in `valid` whether every
// token stands where a file can put it: an operand (or a unary minus) where one is due, a binary
// operator or an ending token after one, and the end after an operand. An expression that breaks
// this has no reading.
// `free` lists the tokens that may be an ending or a function where an argument may begin, and
// `taken` those of them the reading takes as endings: each must stand where it is taken.
template <typename Visit>
const uint8_t* structureOf(CRun* rh, const CExtLoader* codes, tagEXP at, const std::vector<uint32_t>& free,
                           const TakenAsEndings& taken, bool& valid, Visit&& visit) {
    bool operand = true;
    valid = true;
    while (!at.isEnd()) {
        const int32_t e = at.expCode();
        const tagEXP token = at;
        at = at.next();
        if (!free.empty() && std::binary_search(free.begin(), free.end(), static_cast<uint32_t>(token.p - taken.start)) &&
            taken.ends(token) == operand)
            valid = false;
        if (!operand) {
            if (isOperator(e)) {
                valid = valid && isBinaryOperator(e);
                operand = true;
            } else if (!mayEnd(codes, token)) {
                valid = false;
            } else if (codes != nullptr) {
                const bool closes = e == codes->closingCode;
                visit(closes ? Item::CLOSES : Item::SEPARATES, token, 0, Hint::CLOSES);
                operand = !closes;
            } else {
                const Hint hint = at.expCode() == EXP_MINUS     ? Hint::EITHER
                                  : closesUncounted(nullptr, token, taken) ? Hint::CLOSES
                                                                    : Hint::SEPARATES;
                visit(Item::ENDS_EITHER, token, 0, hint);
                operand = hint != Hint::CLOSES;  // a minus that follows stands before an operand either way
            }
            continue;
        }
        if (e == EXP_MINUS) continue;
        if (e == EXP_PARENTH_OPEN) {
            visit(Item::OPENS, token, 0, Hint::CLOSES);
            continue;
        }
        if (isOperatorToken(e) || roleOf(token) == Role::ENDING) valid = false;
        const int m = token.expType() != 0 ? argumentCount(rh, token) : 0;
        if (m == UNKNOWN) {
            const After after = afterCall(codes, token, taken);
            if (after == After::MINUS) {
                visit(Item::MAY_OPEN, token, 0, Hint::EITHER);  // the minus that follows is passed as an operand's
            } else if (after == After::ARGUMENT) {
                visit(Item::OPENS, token, ANY, Hint::CLOSES);
            } else {
                operand = false;
            }
        } else if (m > 0) {
            visit(Item::OPENS, token, m - 1, Hint::CLOSES);
        } else {
            operand = false;
        }
    }
    if (operand) valid = false;  // the end where an operand is due
    return at.p;
}

// A table of 64-bit keys to 32-bit values by open addressing, kept with its room between uses:
// emptied by a new stamp, so that a table grown large once costs nothing to empty after.
class KeyTable {
public:
    static constexpr uint32_t NONE = UINT32_MAX;
    void clear() {
        used = 0;
        if (++stamp != 0) return;
        std::fill(slots.begin(), slots.end(), Slot{});  // the stamps wrapped
        stamp = 1;
    }
    uint32_t find(uint64_t key) const {
        if (slots.empty()) return NONE;
        for (size_t i = slotOf(key);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i].stamp != stamp) return NONE;
            if (slots[i].key == key) return slots[i].value;
        }
    }
    void insert(uint64_t key, uint32_t value) {
        if (2 * (used + 1) > slots.size()) grow();
        size_t i = slotOf(key);
        while (slots[i].stamp == stamp && slots[i].key != key) i = (i + 1) & (slots.size() - 1);
        used += slots[i].stamp != stamp;
        slots[i] = {key, value, stamp};
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t value = 0;
        uint32_t stamp = 0;  // the slot is in use when it holds the table's stamp
    };
    size_t slotOf(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots.size()));
        old.swap(slots);
        const uint32_t was = stamp;
        stamp = 1;
        used = 0;
        for (const Slot& x : old)
            if (x.stamp == was) insert(x.key, x.value);
    }
    std::vector<Slot> slots;
    size_t used = 0;
    uint32_t stamp = 1;
};

// What an open construct still needs, as a label: the separators a counted call or a parenthesis
// still takes (counts are single digits), or any number for a call without a count.
constexpr size_t LABELS = 10;
constexpr uint8_t ANY_LABEL = 9;
uint8_t labelOf(int need) { return need == ANY ? ANY_LABEL : static_cast<uint8_t>(std::clamp(need, 0, 8)); }

// Sets of stacks of open constructs, each set one node: the set of stacks under each innermost
// label, and whether it holds the empty stack. Equal sets are one node, so that a union meets its
// shared parts at once.
class StackSets {
public:
    static constexpr uint32_t NONE = 0;  // no stack
    static constexpr uint32_t BARE = 1;  // the empty stack alone
    struct Node {
        std::array<uint32_t, LABELS> under{};
        bool bare = false;
        bool operator==(const Node&) const = default;
    };
    void clear() {
        nodes.assign(2, Node{});
        nodes[BARE].bare = true;
        index.clear();
        unions.clear();
        work = 0;
    }
    // Each node made and each pair of sets a union meets counts one unit of work; past `limit` a
    // union or a node comes out as no stack, and `over` says the sets are no longer right.
    void limitWork(uint64_t most) { limit = most; }
    bool over() const { return work > limit; }
    uint32_t under(uint32_t s, uint8_t label) const { return nodes[s].under[label]; }
    // Whether the set holds the stack of `size` labels, innermost last.
    bool holds(uint32_t s, const uint8_t* stack, size_t size) const {
        for (size_t i = size; i-- > 0;)
            if ((s = nodes[s].under[stack[i]]) == NONE) return false;
        return nodes[s].bare;
    }
    uint32_t make(const Node& n) {
        if (n == nodes[NONE] || ++work > limit) return NONE;
        const uint64_t key = keyOf(n);
        const uint32_t found = index.find(key);
        if (found != KeyTable::NONE && nodes[found] == n) return found;
        const auto made = static_cast<uint32_t>(nodes.size());
        nodes.push_back(n);
        if (found == KeyTable::NONE) index.insert(key, made);  // else two sets share a key: both stay right
        return made;
    }
    // The union of two sets, built from the leaves up without recursion (a set is as deep as the
    // expression has closings).
    uint32_t unite(uint32_t a, uint32_t b) {
        uint32_t r = 0;
        if (known(a, b, r)) return r;
        steps.clear();
        steps.push_back(stepOf(a, b));
        while (true) {
            if (++work > limit) return NONE;
            Step& s = steps.back();
            if (s.label == LABELS) {
                r = make(s.n);
                unions.insert(pairOf(s.a, s.b), r);
                steps.pop_back();
                if (steps.empty()) return r;
                Step& up = steps.back();
                up.n.under[up.label++] = r;
                continue;
            }
            const uint32_t ua = nodes[s.a].under[s.label], ub = nodes[s.b].under[s.label];
            if (known(ua, ub, r)) {
                s.n.under[s.label++] = r;
                continue;
            }
            steps.push_back(stepOf(ua, ub));
        }
    }

private:
    struct Step {
        uint32_t a, b;
        size_t label;
        Node n;
    };
    Step stepOf(uint32_t a, uint32_t b) const {
        Step s{a, b, 0, {}};
        s.n.bare = nodes[a].bare || nodes[b].bare;
        return s;
    }
    static uint64_t pairOf(uint32_t a, uint32_t b) {
        return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
    }
    bool known(uint32_t a, uint32_t b, uint32_t& r) const {
        if (a == b || b == NONE) return r = a, true;
        if (a == NONE) return r = b, true;
        const uint32_t found = unions.find(pairOf(a, b));
        return found != KeyTable::NONE && (r = found, true);
    }
    static uint64_t keyOf(const Node& n) {
        uint64_t h = n.bare ? 0x9E3779B97F4A7C15ull : 0x6A09E667F3BCC909ull;
        for (uint32_t u : n.under) h = (h ^ u) * 0x100000001B3ull + (h >> 29);
        return h;
    }
    std::vector<Node> nodes;
    KeyTable index;   // node by its key
    KeyTable unions;  // union by the pair of sets
    std::vector<Step> steps;
    uint64_t work = 0, limit = UINT64_MAX;
};

void tooDeep(CRun* rh) {
    if (rh == nullptr) return;
    rh->rh4ExpOverflow = true;
    if (!rh->rh4ExpOverflowLogged) {
        rh->rh4ExpOverflowLogged = true;
        platform::logLine("An expression is too deep to be evaluated; its value is 0");
    }
}

// Says `line` once per frame, as the frame's program's flag `told` keeps (`outside`: once for the
// evaluations without a frame).
void tellOncePerFrame(CRun* rh, bool CEventProgram::*told, bool& outside, const char* line) {
    CEventProgram* program = rh != nullptr ? rh->rhEvtProg : nullptr;
    bool& flag = program != nullptr ? program->*told : outside;
    if (flag) return;
    flag = true;
    platform::logLine(line);
}

// Says once per frame that an expression could be read two ways.
void tellTwoReadings(CRun* rh) {
    static bool toldOutsideAProgram = false;
    tellOncePerFrame(rh, &CEventProgram::twoReadingsTold, toldOutsideAProgram,
                     "An expression can be read two ways where a call whose arguments the engine does not count is "
                     "followed by a minus: the minus is read as a subtraction");
}

// Says once per frame that an expression took more work to read than any ordinary one needs.
void tellOverWorked(CRun* rh) {
    static bool toldOutsideAProgram = false;
    tellOncePerFrame(rh, &CEventProgram::overWorkedTold, toldOutsideAProgram,
                     "An expression takes more work to read than any ordinary one: its calls whose arguments the engine "
                     "does not count are read as taking none");
}

// Says once per frame that an expression could not be read at all.
void tellDamaged(CRun* rh) {
    static bool toldOutsideAProgram = false;
    tellOncePerFrame(rh, &CEventProgram::damagedTold, toldOutsideAProgram,
                     "An expression is damaged: no reading of its tokens ends where they end; its calls whose arguments "
                     "the engine does not count are read as taking none");
}

// The work the sets may take in one reading: 64 units for each depth evaluation goes, for each
// entry, and a floor for short expressions. An ordinary expression takes some 50 units an entry at
// most, and nestings built to make the sets large that read within it up to some 4,000; where the
// file does not tell its endings, the deepest of those grow faster than the expression, and meet
// the bound between 72 and 144 levels.
constexpr uint64_t WORK_PER_ENTRY = 64ull * MAX_LEVELS;
constexpr uint64_t WORK_AT_LEAST = 1000000;

// One item of an expression's structure, with what the passes work out for it.
struct Entry {
    Item item;
    Hint hint;
    uint8_t label;  // for a construct that opens: what it needs
    uint32_t offset;
    // For a choice: the sets of stacks, by depth from `low`, from which what follows it can be
    // read, kept in `sets` from `kept`.
    uint32_t kept;
    uint16_t low, high;
    // The depths a reading can have before it, at most: the sets are worked out for those alone.
    int16_t least, most;
};

// What an ending may do, by the one rule for endings: one the file tells by its code; one it does
// not tell closes when an ending, the end or an operator other than minus follows it, separates
// when an operand follows, and either when a minus follows. A counted construct or a parenthesis
// then takes it only as that: a separator where it still needs one, a closing where it needs none.
bool mayClose(const Entry& x) { return x.item == Item::CLOSES || (x.item == Item::ENDS_EITHER && x.hint != Hint::SEPARATES); }
bool maySeparate(const Entry& x) {
    return x.item == Item::SEPARATES || (x.item == Item::ENDS_EITHER && x.hint != Hint::CLOSES);
}

// How a reading within `deepest` levels went.
enum class Outcome { READ, NONE, OVER_WORKED };

// Works out whether the entries can be read within `deepest` levels and, when `follow`, the reading
// itself into `r` (its choices, and whether one could be read either way). `cut` tells whether a
// reading was left out for going deeper.
Outcome readWithin(const std::vector<Entry>& given, int counted, int deepest, bool follow, KeptReading& r, bool& cut) {
    static std::vector<Entry> entries;
    static StackSets sets;
    static std::vector<uint32_t> kept;
    static std::vector<uint8_t> stack;
    static std::vector<uint16_t> at, seen, next;
    static std::vector<uint32_t> g;
    entries = given;
    const size_t levels = static_cast<size_t>(deepest) + 2;
    at.assign(levels, 0), seen.assign(levels, 0), next.assign(levels, 0), g.assign(levels, 0);
    // Forwards, the depths each entry can meet at most, from the labels the innermost construct may
    // have at each depth (BARE: the empty stack), a closing uncovering any label met at that depth
    // before. A reading's stack at the entry has one of those depths; the sets are worked out for
    // them alone, each entry's from the next entry's (the stacks a reading leaves are the next one's).
    constexpr uint16_t BARE = 1u << LABELS, ANY_BIT = 1u << ANY_LABEL;
    at[0] = seen[0] = BARE;
    int least = 0, most = 0;
    cut = false;
    for (Entry& x : entries) {
        x.least = static_cast<int16_t>(least), x.most = static_cast<int16_t>(most);
        if (least > most) continue;  // no stack can get here
        const bool opens = x.item == Item::OPENS || x.item == Item::MAY_OPEN;
        const int top = std::min(most + (opens ? 1 : 0), deepest);
        std::fill(next.begin() + std::max(least - 1, 0), next.begin() + top + 1, uint16_t{0});
        for (int d = least; d <= most; d++) {
            const uint16_t m = at[static_cast<size_t>(d)];
            if (m == 0) continue;
            if (opens) {
                if (x.item == Item::MAY_OPEN) next[static_cast<size_t>(d)] |= m;
                if (d < deepest)
                    next[static_cast<size_t>(d + 1)] |= x.item == Item::MAY_OPEN ? ANY_BIT : uint16_t(1u << x.label);
                else
                    cut = true;
                continue;
            }
            if (d == 0) continue;  // no ending at the expression's own level
            const bool closes = mayClose(x), stays = maySeparate(x);
            if (((m & (1u | ANY_BIT)) != 0 && closes))
                next[static_cast<size_t>(d - 1)] |= seen[static_cast<size_t>(d - 1)];
            uint16_t left = (m & ANY_BIT) != 0 && stays ? ANY_BIT : 0;
            if (stays) left |= static_cast<uint16_t>((m & 0x1FEu) >> 1);  // one separator fewer
            next[static_cast<size_t>(d)] |= left;
        }
        least = std::max(least - 1, 0), most = top;
        for (int d = least; d <= most; d++) {
            at[static_cast<size_t>(d)] = next[static_cast<size_t>(d)];
            seen[static_cast<size_t>(d)] |= next[static_cast<size_t>(d)];
        }
        while (least <= most && at[static_cast<size_t>(least)] == 0) least++;
        while (most >= least && at[static_cast<size_t>(most)] == 0) most--;
        if (least > most) least = 1, most = 0;
    }
    sets.clear();
    sets.limitWork(WORK_PER_ENTRY * entries.size() + WORK_AT_LEAST);
    kept.clear();
    // Backwards, entry by entry: the sets of stacks from which the rest can be read without going
    // deeper than `deepest`, one set for each depth from `low` to `high`, of the labels the
    // expression's constructs have.
    g[0] = StackSets::BARE;
    int low = 0, high = 0;
    for (size_t i = entries.size(); i-- > 0 && low <= high;) {
        Entry& x = entries[i];
        if (x.hint == Hint::EITHER) {  // a choice
            x.kept = static_cast<uint32_t>(kept.size());
            x.low = static_cast<uint16_t>(low), x.high = static_cast<uint16_t>(high);
            kept.insert(kept.end(), g.begin() + low, g.begin() + high + 1);
        }
        if (x.item == Item::OPENS || x.item == Item::MAY_OPEN) {
            // A stack of depth d, with the construct on it, is one of depth d + 1 after.
            const bool both = x.item == Item::MAY_OPEN;
            const uint8_t label = both ? ANY_LABEL : x.label;
            const int from = std::max(low - 1, 0);
            for (int d = from; d <= high; d++) {
                const uint32_t opened = d < deepest ? sets.under(g[static_cast<size_t>(d + 1)], label) : StackSets::NONE;
                g[static_cast<size_t>(d)] = both ? sets.unite(g[static_cast<size_t>(d)], opened) : opened;
            }
            low = from;
        } else {
            // An ending: a stack of depth d is one of depth d - 1 after a closing, of the same
            // depth after a separator.
            const bool closes = mayClose(x), separates = maySeparate(x);
            if (closes && high == deepest) cut = true;
            const int top = std::min(high + (closes ? 1 : 0), deepest);
            const int bottom = std::max(low, 1);
            for (int d = top; d >= bottom; d--) {
                const uint32_t here = g[static_cast<size_t>(d)], under = g[static_cast<size_t>(d - 1)];
                StackSets::Node n;
                if (closes && counted >= 0) n.under[0] = under;
                if (separates)
                    for (int l = 1; l <= counted; l++) n.under[static_cast<size_t>(l)] = sets.under(here, static_cast<uint8_t>(l - 1));
                const uint32_t same = sets.under(here, ANY_LABEL);
                n.under[ANY_LABEL] = closes && separates ? sets.unite(under, same) : closes ? under : same;
                g[static_cast<size_t>(d)] = sets.make(n);
            }
            g[0] = StackSets::NONE;  // no ending at the expression's own level
            low = bottom, high = top;
        }
        for (int d = low; d <= high; d++)
            if (d < x.least || d > x.most) g[static_cast<size_t>(d)] = StackSets::NONE;
        while (low <= high && g[static_cast<size_t>(low)] == StackSets::NONE) low++;
        while (high >= low && g[static_cast<size_t>(high)] == StackSets::NONE) high--;
        if (sets.over()) return Outcome::OVER_WORKED;
    }
    if (low != 0 || g[0] != StackSets::BARE) return Outcome::NONE;
    if (!follow) return Outcome::READ;
    // Forwards: the reading, the subtraction first.
    stack.clear();
    auto allowed = [&](const Entry& x, size_t depth) {
        return depth >= x.low && depth <= x.high && sets.holds(kept[x.kept + depth - x.low], stack.data(), depth);
    };
    for (const Entry& x : entries) {
        if (x.item == Item::OPENS) {
            stack.push_back(x.label);
            continue;
        }
        if (x.item == Item::MAY_OPEN) stack.push_back(ANY_LABEL);  // as if it took arguments
        if (stack.empty()) break;  // not reached: every stack of the sets has room for the entry
        uint8_t& top = stack.back();
        if (top != ANY_LABEL && x.item != Item::MAY_OPEN) {
            // A counted construct or a parenthesis: the sets let through only the ending it takes.
            if (top == 0)
                stack.pop_back();
            else
                top--;
        } else if (x.hint != Hint::EITHER) {
            if (mayClose(x)) stack.pop_back();  // a separator leaves a call without a count open
        } else {
            // A choice, the innermost construct a call's: without it the minus subtracts (the call
            // took none, the ending closed it), with it the minus begins an argument.
            const bool subtracts = allowed(x, stack.size() - 1);
            const bool begins = allowed(x, stack.size());
            if (subtracts)
                stack.pop_back();
            else
                r.decided.push_back(x.offset);
            r.twoWays = r.twoWays || (subtracts && begins);
        }
    }
    return Outcome::READ;
}

// How one way of taking the tokens that may be endings or functions reads.
struct Way {
    Outcome outcome = Outcome::NONE;
    bool cut = false;     // a reading was left out for going deeper
    bool deeper = false;  // one deeper than evaluation goes is allowed
};

// The most tokens that may be an ending or a function where an argument may begin that are taken
// both ways (those that cannot be the function, and those that would separate where the function
// would begin an argument, aside): each doubles the work. Past it, each is taken as the function, as
// evaluation meets it.
constexpr size_t MOST_TAKEN_BOTH_WAYS = 10;
constexpr size_t MOST_WORK_OF_WAYS = 1u << 18;  // entries worked out, over all the ways

// Reads the choices of the expression from `start`, with the file's codes (null: untold). Each token
// that may be an ending or a function where an argument may begin is taken both ways, the ending
// first, in the order of the tokens; the first way that reads gives the reading. Where no way reads
// at any depth the expression is damaged; where one does, but only deeper than evaluation goes, it
// is too deep.
void readExpression(CRun* rh, const CExtLoader* codes, const uint8_t* start, KeptReading& r) {
    static std::vector<Entry> entries;
    static std::vector<uint32_t> free, afterCalls, taken, forced, choices;
    static std::vector<size_t> cost;  // of each choice: 0 taken both ways, SIZE_MAX the function
    static KeptReading scratch;
    const tagEXP first{const_cast<uint8_t*>(start)};
    // The tokens that may be either, right after a call without a count or an ending token.
    free.clear();
    afterCalls.clear();
    tagEXP before = first;
    for (tagEXP t = first; !t.isEnd(); before = t, t = t.next()) {
        if (t.p == start || !mayBeEnding(codes, t)) continue;
        const bool afterCall = before.expType() != 0 && argumentCount(rh, before) == UNKNOWN;
        const bool afterEnding = isEndingCode(before.expCode()) && mayEnd(codes, before);
        if (afterCall || afterEnding) free.push_back(static_cast<uint32_t>(t.p - start));
        if (afterCall) afterCalls.push_back(static_cast<uint32_t>(t.p - start));
    }
    // Some of them cannot be the function: one that reads arguments and is followed by a token that
    // cannot begin one (the end, an operator other than minus, an ending token, or one of these
    // tokens that cannot be the function itself). Every way takes those as endings; the others are
    // taken both ways.
    forced.clear();
    choices.clear();
    {
        std::vector<bool> ending(free.size(), false);
        for (size_t i = free.size(); i-- > 0;) {
            const tagEXP t{const_cast<uint8_t*>(start) + free[i]};
            if (argumentCount(rh, t) <= 0) continue;
            const tagEXP next = t.next();
            const int32_t e = next.expCode();
            const bool nextIsFree = i + 1 < free.size() && free[i + 1] == static_cast<uint32_t>(next.p - start);
            ending[i] = e == EXP_END || (e != EXP_MINUS && isOperatorToken(e)) ||
                        (nextIsFree ? ending[i + 1] : e != EXP_MINUS && roleOf(next) == Role::ENDING);
        }
        for (size_t i = 0; i < free.size(); i++) (ending[i] ? forced : choices).push_back(free[i]);
    }
    // A choice whose two ways leave every other token where it stands (one that reads arguments and,
    // as an ending, would separate: an argument follows it either way, and no other choice) changes
    // only what the structure counts: as the function it is no ending, and it opens a construct of
    // its own, the call before it another: it costs its arguments and one or two. Every ending of a
    // reading closes or separates some construct, so a reading has at least as many endings as its
    // constructs need closings and counted separators; the room a way leaves is the difference, and a
    // way whose choices cost more than the most room any other choices leave cannot read and is not
    // tried. Other choices (at most MOST_TAKEN_BOTH_WAYS of them) are taken both ways. A costed
    // choice follows no other choice (the token after it is no choice).
    cost.assign(choices.size(), 0);
    size_t others = 0;
    for (size_t i = 0; i < choices.size(); i++) {
        const tagEXP t{const_cast<uint8_t*>(start) + choices[i]};
        const int k = argumentCount(rh, t);
        const tagEXP next = t.next();
        const bool nextIsFree = std::binary_search(free.begin(), free.end(), static_cast<uint32_t>(next.p - start));
        const Next n = nextOf(next);
        const bool argumentFollows = !nextIsFree && (n == Next::ARGUMENT || (n == Next::EITHER && !mayBeEnding(codes, next)));
        const bool separates = codes != nullptr ? t.expCode() != codes->closingCode : argumentFollows;
        const bool afterCall = std::binary_search(afterCalls.begin(), afterCalls.end(), choices[i]);
        if (k >= 1 && argumentFollows && separates)
            cost[i] = static_cast<size_t>(k) + (afterCall ? 2 : 1);
        else if (others++ >= MOST_TAKEN_BOTH_WAYS)
            cost[i] = SIZE_MAX;  // past the bound: the function
    }
    r.decided.clear();
    r.takenAsEndings.clear();
    r.tooDeep = r.twoWays = r.overWorked = r.damaged = false;
    bool found = false, anyDeeper = false, anyOverWorked = false, stop = false;
    size_t spent = 0;
    const uint8_t* end = start;
    // The structure of one way (the choices in `asEnding` taken as endings), and the room it leaves.
    auto structure = [&](const std::vector<char>& asEnding, bool& valid, int& counted, int& opening) {
        taken = forced;
        for (size_t i = 0; i < choices.size(); i++)
            if (asEnding[i]) taken.push_back(choices[i]);
        std::sort(taken.begin(), taken.end());
        const TakenAsEndings asEndings{start, &taken};
        entries.clear();
        counted = -1;  // the most separators a counted construct of the expression needs: the labels met
        opening = 0;   // the constructs that may open: no reading nests deeper
        int64_t room = 0;
        end = structureOf(rh, codes, first, free, asEndings, valid, [&](Item item, tagEXP t, int need, Hint hint) {
            entries.push_back({item, hint, labelOf(need), static_cast<uint32_t>(t.p - start), 0, 1, 0, 0, 0});
            if (item == Item::OPENS && need != ANY) counted = std::max(counted, static_cast<int>(labelOf(need)));
            opening += item == Item::OPENS || item == Item::MAY_OPEN;
            if (item == Item::OPENS) room -= 1 + (need != ANY ? need : 0);
            else if (item != Item::MAY_OPEN) room++;
        });
        spent += entries.size() + 1;
        return room;
    };
    // The most room: every costed choice an ending, the others each way.
    std::vector<char> asEnding(choices.size(), 0);
    int64_t most = INT64_MIN;
    {
        std::vector<size_t> otherAt;
        for (size_t i = 0; i < choices.size(); i++) {
            asEnding[i] = cost[i] != 0 && cost[i] != SIZE_MAX;
            if (cost[i] == 0) otherAt.push_back(i);
        }
        const bool costed = otherAt.size() < choices.size();  // else no way is left out for its cost
        for (uint32_t w = 0; costed && w < (1u << otherAt.size()); w++) {
            if (spent > MOST_WORK_OF_WAYS) {
                most = INT64_MAX;  // not all seen: no way is left out for its cost
                break;
            }
            for (size_t j = 0; j < otherAt.size(); j++) asEnding[otherAt[j]] = (w >> j) & 1u;
            bool valid = true;
            int counted = 0, opening = 0;
            int64_t room = structure(asEnding, valid, counted, opening);
            // A costed choice that stands where an operand is due whichever way it is taken reads as
            // the function in every way: it costs none of the room.
            for (const Entry& x : entries) {
                if (x.item != Item::OPENS) continue;
                const auto c = std::lower_bound(choices.begin(), choices.end(), x.offset);
                if (c == choices.end() || *c != x.offset) continue;
                const size_t i = static_cast<size_t>(c - choices.begin());
                if (cost[i] != 0 && cost[i] != SIZE_MAX) room += static_cast<int64_t>(cost[i]);
            }
            most = std::max(most, room);
        }
    }
    // Each way, the earlier choices endings first; a way is one leaf of the walk.
    auto leaf = [&] {
        bool valid = true;
        int counted = -1, opening = 0;
        structure(asEnding, valid, counted, opening);
        if (valid) {
            Way way;
            KeptReading& into = found ? scratch : r;
            way.outcome = readWithin(entries, counted, MAX_LEVELS, !found, into, way.cut);
            if (way.outcome == Outcome::READ) {
                if (found) {
                    r.twoWays = true;  // another way reads too: the first is taken
                    stop = true;
                    return;
                }
                found = true;
                r.takenAsEndings = taken;
            } else if (way.outcome == Outcome::OVER_WORKED) {
                anyOverWorked = true;
            } else if (way.cut && !anyDeeper) {
                // No reading within the depth evaluation goes: is there one deeper?
                anyDeeper = readWithin(entries, counted, std::max(opening + 1, MAX_LEVELS), false, scratch, way.deeper) ==
                            Outcome::READ;
            }
        }
    };
    // The ways together take at most the work of some 64 readings of a long expression: past it, the
    // reading found is kept, or none is (as for an expression too costly to read).
    auto walk = [&](auto&& self, size_t i, int64_t spentRoom) -> void {
        if (stop) return;
        if (spent > MOST_WORK_OF_WAYS) {
            anyOverWorked = anyOverWorked || !found;
            stop = true;
            return;
        }
        if (i == choices.size()) return leaf();
        if (cost[i] == SIZE_MAX) {
            asEnding[i] = 0;
            return self(self, i + 1, spentRoom);
        }
        asEnding[i] = 1;
        self(self, i + 1, spentRoom);
        if (stop) return;
        const int64_t more = spentRoom + static_cast<int64_t>(cost[i]);
        if (cost[i] != 0 && more > most) return;  // the function leaves too little room
        asEnding[i] = 0;
        self(self, i + 1, more);
        asEnding[i] = 1;
    };
    walk(walk, 0, 0);
    r.length = static_cast<uint32_t>(end - start);
    if (found) return;
    r.decided.clear();
    r.takenAsEndings.clear();
    r.twoWays = false;
    r.overWorked = anyOverWorked;
    r.tooDeep = !anyOverWorked && anyDeeper;
    r.damaged = !anyOverWorked && !anyDeeper;
}

// The reading of the expression under evaluation: the one its program keeps when it is one of the
// program's marked expressions, made at the first evaluation that needs it and made again only when
// the codes or the kinds it was made with are not the run's; otherwise made for this evaluation.
// What it tells of (too deep, two ways) is told at each evaluation, as when it is made.
const KeptReading& readingOf(CRun* rh, Reading& r) {
    const CExtLoader* codes = learned(rh);  // learned first: the reading is made with them
    const CExtLoader* kinds = extensionList(rh);
    CEventProgram* program = rh != nullptr ? rh->rhEvtProg : nullptr;
    KeptReading* kept = program != nullptr ? program->keptReadingOf(r.start) : nullptr;
    KeptReading& k = kept != nullptr ? *kept : r.own;
    const uint8_t endings = kinds != nullptr ? static_cast<uint8_t>(kinds->endings) : 0;
    const int32_t closing = codes != nullptr ? codes->closingCode : 0, separator = codes != nullptr ? codes->separatorCode : 0;
    if (kept == nullptr || !k.made || k.kinds != kinds || k.endings != endings || k.closing != closing ||
        k.separator != separator) {
        readExpression(rh, codes, r.start, k);
        k.made = true, k.kinds = kinds, k.endings = endings, k.closing = closing, k.separator = separator;
    }
    r.read = true;
    r.kept = kept;
    if (k.tooDeep) tooDeep(rh);
    if (k.twoWays) tellTwoReadings(rh);
    if (k.overWorked) tellOverWorked(rh);
    if (k.damaged && holdsCallWithoutCount(rh != nullptr ? rh->rhApp : nullptr, tagEXP{const_cast<uint8_t*>(r.start)}))
        tellDamaged(rh);
    return k;
}

// The reading of the innermost expression under evaluation that holds a token, and that
// expression's first token; no reading when the token lies in none.
struct ReadingHere {
    const KeptReading* k = nullptr;
    const uint8_t* start = nullptr;
    // Whether no call without a count of the expression takes arguments: it has no reading, or one
    // too costly to find.
    bool noneTake() const { return k != nullptr && (k->damaged || k->overWorked); }
    // Whether the choice at `token` (a call without a count followed by a minus, or an ending token
    // followed by one in such a call) is read the other way: the call takes arguments, the ending
    // separates.
    TakenAsEndings taken() const { return {start, k != nullptr ? &k->takenAsEndings : nullptr}; }
    bool otherwise(tagEXP token) const {
        return k != nullptr &&
               std::binary_search(k->decided.begin(), k->decided.end(), static_cast<uint32_t>(token.p - start));
    }
};
ReadingHere readingAt(CRun* rh, tagEXP token) {
    for (size_t i = readingDepth; i-- > 0;) {
        Reading& r = readings[i];
        if (r.rh != rh || token.p < r.start) continue;
        const KeptReading& k = r.read ? r.found() : readingOf(rh, r);
        if (token.p >= r.start + k.length) continue;
        return {&k, r.start};
    }
    return {};
}

}  // namespace

int argumentCount(CRun* rh, tagEXP token) { return countOf(extensionList(rh), token); }

int extensionArgumentCount(CRun* rh, int16_t type, int32_t n) { return countIn(extensionList(rh), type, n); }

bool holdsCallWithoutCount(const CRunApp* app, tagEXP first) {
    const CExtLoader* list = app != nullptr ? app->extLoader.get() : nullptr;
    for (tagEXP t = first; !t.isEnd(); t = t.next())
        if (countOf(list, t) == UNKNOWN) return true;
    return false;
}

void expressionStarts(CRun* rh, tagEXP first) {
    if (readingDepth == readings.size()) readings.emplace_back();
    Reading& r = readings[readingDepth++];
    r.rh = rh;
    r.start = first.p;
    r.read = false;
    r.kept = nullptr;
    // A program's marked expression, which holds such a call, is read now (its reading is kept):
    // what it tells (damaged, two ways) is told whether or not evaluation meets the call. Other
    // tokens are read when a call first asks.
    CEventProgram* program = rh != nullptr ? rh->rhEvtProg : nullptr;
    if (program != nullptr && program->keptReadingOf(r.start) != nullptr) readingOf(rh, r);
}

void expressionEnds() {
    if (readingDepth > 0) readingDepth--;
}

bool argumentsFollow(CRun* rh, tagEXP token) {
    if (nextOf(token.next()) == Next::NONE) return false;  // an operator, an ending or the end
    const ReadingHere here = readingAt(rh, token);
    if (here.noneTake()) return false;
    const After after = afterCall(learned(rh), token, here.taken());
    return after == After::ARGUMENT || (after == After::MINUS && here.otherwise(token));
}

bool separatesArguments(CRun* rh, tagEXP ending) {
    if (ending.isEnd()) return false;
    const CExtLoader* codes = learned(rh);
    const ReadingHere here = readingAt(rh, ending);
    if (codes == nullptr && ending.next().expCode() == EXP_MINUS) return here.otherwise(ending);
    return !closesUncounted(codes, ending, here.taken());
}

tagEXP passArguments(CRun* rh, tagEXP at, int count) {
    if (count == 0) return at;
    // levels[d]: the arguments still to come after the current one at level d, or UNCOUNTED.
    std::array<int16_t, MAX_LEVELS> levels;
    int depth = 1;
    levels[0] = static_cast<int16_t>(count == UNKNOWN ? UNCOUNTED : count - 1);
    bool operand = true;
    while (!at.isEnd()) {
        const int32_t e = at.expCode();
        if (operand) {
            if (e == EXP_MINUS) {  // a unary minus: its operand follows
                at = at.next();
                continue;
            }
            int m = 0;
            if (e == EXP_PARENTH_OPEN) {
                m = 1;
            } else if (at.expType() != 0) {
                m = argumentCount(rh, at);
                if (m == UNKNOWN) m = argumentsFollow(rh, at) ? UNKNOWN : 0;
            }
            at = at.next();
            if (m == 0) {
                operand = false;  // an operand (an operator met here reads as one, as the evaluator takes it)
                continue;
            }
            if (depth == MAX_LEVELS) {
                // As deep as evaluation goes: the evaluation stops, as it does at that depth.
                tooDeep(rh);
                while (!at.isEnd()) at = at.next();
                return at;
            }
            levels[static_cast<size_t>(depth++)] = static_cast<int16_t>(m == UNKNOWN ? UNCOUNTED : m - 1);
            continue;
        }
        if (isOperator(e)) {
            operand = true;
            at = at.next();
            continue;
        }
        int16_t& left = levels[static_cast<size_t>(depth - 1)];
        const bool more = left == UNCOUNTED ? separatesArguments(rh, at) : left > 0;
        if (more) {
            if (left != UNCOUNTED) left--;
            operand = true;
            at = at.next();
            continue;
        }
        if (--depth == 0) return at;
        at = at.next();
    }
    return at;
}

}  // namespace exparguments
