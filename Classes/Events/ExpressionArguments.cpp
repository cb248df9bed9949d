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

// In operator position: whether the code is an operator (the evaluator applies any code below the
// ending codes as one).
bool isOperator(int32_t e) { return e != EXP_END && !isEndingCode(e); }
// Whether the token is one of the operator tokens themselves, which cannot begin an operand.
bool isOperatorToken(int32_t e) { return (e & 0xFFFF) == 0 && e > 0 && e < EXP_PARENTH_CLOSE; }

// Whether the token begins an operand, and so an argument, other than by a minus: what the engine
// goes by when the file does not tell its ending codes.
bool beginsOperand(tagEXP t) { return !t.isEnd() && t.expType() != 0; }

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
// while what it takes is plain without the codes (an operand or an operator after its token or
// after an ending token in it); the reading ends at the first place the codes are needed.
void learnFrom(CRun* rh, tagEXP at, Sightings& seen) {
    struct Level {
        int16_t left;  // separators still to come, or UNCOUNTED
        bool holds;    // holds a call without a count: its endings teach nothing
    };
    std::array<Level, MAX_LEVELS> levels;
    int depth = 0;
    auto plainOperand = [](tagEXP t) {
        return t.expCode() == EXP_PARENTH_OPEN || (t.expType() != 0 && isOperator(t.expCode()));
    };
    auto plainOperator = [](tagEXP t) { return t.isEnd() || (isOperatorToken(t.expCode()) && t.expCode() != EXP_MINUS); };
    bool operand = true;
    while (!at.isEnd()) {
        const int32_t e = at.expCode();
        if (operand) {
            if (e != EXP_MINUS) {
                int m = e == EXP_PARENTH_OPEN ? 1 : at.expType() != 0 ? argumentCount(rh, at) : 0;
                if (m == UNKNOWN) {
                    for (int d = 0; d < depth; d++) levels[static_cast<size_t>(d)].holds = true;
                    if (plainOperand(at.next()))
                        m = UNCOUNTED;
                    else if (plainOperator(at.next()))
                        m = 0;
                    else
                        return;
                }
                if (m != 0 && depth == MAX_LEVELS) return;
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
            bool closes;
            if (l.left == UNCOUNTED) {
                if (plainOperator(at.next()))
                    closes = true;
                else if (plainOperand(at.next()))
                    closes = false;
                else
                    return;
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
        list.separatorCode = seen.separated ? seen.separating : seen.closing;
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

// Whether an ending token in operator position closes a call without a count (rather than
// separating two of its arguments).
bool closesUncounted(const CExtLoader* codes, tagEXP ending) {
    if (ending.isEnd()) return true;
    if (codes != nullptr) return ending.expCode() == codes->closingCode;
    return !beginsOperand(ending.next());
}

// How the token after a call without a count reads: an argument, no argument, or a minus that may
// be either (a unary minus beginning an argument, or a subtraction after a call without any).
enum class After { ARGUMENT, NONE, MINUS };
After afterCall(const CExtLoader* codes, tagEXP call) {
    const tagEXP next = call.next();
    const int32_t e = next.expCode();
    if (e == EXP_MINUS) return After::MINUS;
    if (e == EXP_END || isOperatorToken(e)) return After::NONE;
    if (e == EXP_PARENTH_OPEN) return After::ARGUMENT;
    if (codes != nullptr)
        return e == codes->closingCode || e == codes->separatorCode ? After::NONE : After::ARGUMENT;
    return beginsOperand(next) ? After::ARGUMENT : After::NONE;
}

// ---- Calls without a count followed by a minus.
//
// Such a call either takes arguments (the minus is a unary one beginning the first) or none (the
// minus is a subtraction). Where each token stands, operand or operator, does not depend on which:
// the minus is followed by an operand either way. So one pass over the expression lists what its
// structure holds in order: the constructs known to open (a parenthesis needs no separator and a
// closing; a counted call with n arguments needs n - 1 separators and a closing; a call without a
// count followed by an operand takes any number), the calls followed by a minus, and the ending
// tokens, each a closing or a separator (by the file's codes; when the file does not tell, a counted
// call and a parenthesis go by what they still need and a call without a count by what follows the
// token).
//
// A reading says of each such call whether it takes arguments; it is allowed when every ending token
// is one that the innermost open construct can take (a separator where it has room for one, a
// closing where it needs no more separators, none at the expression's own level) and every
// construct is closed at the end. The reading chosen is the first allowed one in a fixed order: of
// two allowed readings, the one in which the first call they differ on takes no arguments. It is
// searched depth first, each call taking none before it takes arguments, going on from the state
// kept at the call last decided rather than from the start. The state (the constructs open and
// what each still needs) is shared between readings, equal states being one, so that a call met
// again in a state already found hopeless there is not tried again; and a state whose open
// constructs cannot be closed by the closings left, or cannot use them all, is hopeless at once.
// The steps are bounded by a multiple of the expression's length, past which (and when no reading
// is allowed, a damaged file) no such call takes arguments.
struct Reading {
    const CRun* rh = nullptr;
    const uint8_t* start = nullptr;  // the expression's first token
    const uint8_t* end = nullptr;    // its end token, once read
    bool read = false;
    std::vector<uint32_t> taking;    // offsets of the calls followed by a minus that take arguments
};
// The expressions being evaluated, innermost last: an expression may be evaluated while another is
// under way (from inside an argument). Kept with their capacity.
std::vector<Reading> readings;
size_t readingDepth = 0;

// The structure of an expression, item by item.
enum class Item { OPENS, MAY_OPEN, SEPARATES, CLOSES, ENDS_EITHER };
constexpr int ANY = -1;  // a construct that takes any number of separators

template <typename Visit>
const uint8_t* structureOf(CRun* rh, const CExtLoader* codes, tagEXP at, Visit&& visit) {
    bool operand = true;
    while (!at.isEnd()) {
        const int32_t e = at.expCode();
        const tagEXP token = at;
        at = at.next();
        if (!operand) {
            if (isOperator(e)) {
                operand = true;
            } else if (codes != nullptr) {
                const bool closes = e == codes->closingCode;
                visit(closes ? Item::CLOSES : Item::SEPARATES, token, 0, false);
                operand = !closes;
            } else {
                const bool closes = closesUncounted(nullptr, token);
                visit(Item::ENDS_EITHER, token, 0, closes);
                operand = !closes;
            }
            continue;
        }
        if (e == EXP_MINUS) continue;
        if (e == EXP_PARENTH_OPEN) {
            visit(Item::OPENS, token, 0, false);
            continue;
        }
        const int m = token.expType() != 0 ? argumentCount(rh, token) : 0;
        if (m == UNKNOWN) {
            const After after = afterCall(codes, token);
            if (after == After::MINUS) {
                visit(Item::MAY_OPEN, token, 0, false);  // the minus that follows is passed as an operand's
            } else if (after == After::ARGUMENT) {
                visit(Item::OPENS, token, ANY, false);
            } else {
                operand = false;
            }
        } else if (m > 0) {
            visit(Item::OPENS, token, m - 1, false);
        } else {
            operand = false;
        }
    }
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

constexpr int32_t TOP = -2;  // the expression's own level

// The states of a reading: the constructs open, innermost first, with the separators each still
// needs (or ANY). Each state is a number; equal states are one number.
class States {
public:
    static constexpr uint32_t OUTSIDE = 0;  // no construct open
    void clear() {
        nodes.assign(1, {OUTSIDE, TOP, 0});
        index.clear();
    }
    uint32_t push(uint32_t below, int32_t need) {
        const uint64_t key = (static_cast<uint64_t>(below) << 32) | static_cast<uint32_t>(need);
        const uint32_t found = index.find(key);
        if (found != KeyTable::NONE) return found;
        const auto n = static_cast<uint32_t>(nodes.size());
        nodes.push_back({below, need, nodes[below].depth + 1});
        index.insert(key, n);
        return n;
    }
    uint32_t below(uint32_t s) const { return nodes[s].below; }
    int32_t need(uint32_t s) const { return nodes[s].need; }
    int32_t depth(uint32_t s) const { return nodes[s].depth; }

private:
    struct Node {
        uint32_t below;
        int32_t need;
        int32_t depth;
    };
    std::vector<Node> nodes;
    KeyTable index;
};

// Reads which calls followed by a minus take arguments in the expression from `start`.
void readExpression(CRun* rh, Reading& r) {
    const CExtLoader* codes = learned(rh);
    struct Entry {
        Item item;
        bool hint;     // for an ending the file does not tell: whether what follows says it closes
        int32_t need;  // for a construct: the separators it needs, or ANY
        uint32_t offset;
        // From this entry on: the closings, the constructs that open and the calls followed by a minus.
        int32_t closings, opens, calls;
    };
    static std::vector<Entry> entries;
    struct Choice {
        uint32_t state;  // before the call
        uint32_t entry;
        bool takes;
    };
    static std::vector<Choice> choices;  // by call followed by a minus, in order, up to the one under way
    static States states;
    static KeyTable hopeless;  // calls (by number) and the states in which no reading is allowed from them
    entries.clear();
    int32_t calls = 0;
    r.end = structureOf(rh, codes, tagEXP{const_cast<uint8_t*>(r.start)}, [&](Item item, tagEXP t, int need, bool hint) {
        entries.push_back({item, hint, need, static_cast<uint32_t>(t.p - r.start), 0, 0, 0});
        calls += item == Item::MAY_OPEN;
    });
    r.taking.clear();
    r.read = true;
    if (calls == 0) return;
    for (size_t i = entries.size(), closings = 0, opens = 0, mayOpen = 0; i-- > 0;) {
        Entry& x = entries[i];
        closings += x.item == Item::CLOSES;
        opens += x.item == Item::OPENS;
        mayOpen += x.item == Item::MAY_OPEN;
        x.closings = static_cast<int32_t>(closings), x.opens = static_cast<int32_t>(opens);
        x.calls = static_cast<int32_t>(mayOpen);
    }
    // Whether the constructs open before entry i can still be closed, with every closing after it
    // used: known only when the file tells its closing.
    auto closable = [&](size_t i, uint32_t s) {
        if (codes == nullptr || i == entries.size()) return true;
        const Entry& x = entries[i];
        const int32_t open = states.depth(s);
        return x.closings >= open + x.opens && x.closings <= open + x.opens + x.calls;
    };
    // Takes entry x (not a call followed by a minus) in state s: false when the state cannot take it.
    auto take = [&](const Entry& x, uint32_t& s) {
        if (x.item == Item::OPENS) {
            s = states.push(s, x.need);
            return true;
        }
        const int32_t f = states.need(s);
        bool closes = x.item == Item::CLOSES;
        if (x.item == Item::ENDS_EITHER) closes = f == TOP || f == ANY ? x.hint : f == 0;
        if (!closes) {
            if (f == TOP || f == 0) return false;
            if (f != ANY) s = states.push(states.below(s), f - 1);
            return true;
        }
        if (f == TOP || (f != ANY && f != 0)) return false;
        s = states.below(s);
        return true;
    };
    states.clear();
    hopeless.clear();
    choices.clear();
    auto key = [](size_t call, uint32_t s) { return (static_cast<uint64_t>(call) << 32) | s; };
    size_t budget = 16 * entries.size() + 64;  // steps over the whole search
    size_t i = 0;
    uint32_t s = States::OUTSIDE;
    bool found = false;
    while (true) {
        bool stopped = false;
        for (; i < entries.size() && budget > 0; i++, budget--) {
            const Entry& x = entries[i];
            if (!closable(i, s)) break;
            if (x.item != Item::MAY_OPEN) {
                if (!take(x, s)) break;
                continue;
            }
            if (hopeless.find(key(choices.size(), s)) != KeyTable::NONE) break;
            choices.push_back({s, static_cast<uint32_t>(i), false});  // first, it takes none
        }
        if (i == entries.size() && s == States::OUTSIDE) {
            found = true;
            break;
        }
        stopped = budget == 0;
        // Back to the last call that took none: it takes arguments. The calls decided both ways
        // before it are hopeless in their states.
        while (!choices.empty() && choices.back().takes) {
            hopeless.insert(key(choices.size() - 1, choices.back().state), 1);
            choices.pop_back();
        }
        if (choices.empty() || stopped) break;
        Choice& c = choices.back();
        c.takes = true;
        s = states.push(c.state, ANY);
        i = c.entry + 1;
    }
    if (!found) return;
    for (const Choice& c : choices)
        if (c.takes) r.taking.push_back(entries[c.entry].offset);
}

// Whether the call without a count at `call`, followed by a minus, takes arguments.
bool minusCallTakesArguments(CRun* rh, tagEXP call) {
    for (size_t i = readingDepth; i-- > 0;) {
        Reading& r = readings[i];
        if (r.rh != rh || call.p < r.start) continue;
        if (!r.read) readExpression(rh, r);
        if (call.p >= r.end) continue;
        return std::binary_search(r.taking.begin(), r.taking.end(), static_cast<uint32_t>(call.p - r.start));
    }
    return false;  // not within an expression under evaluation
}

void tooDeep(CRun* rh) {
    if (rh == nullptr) return;
    rh->rh4ExpOverflow = true;
    if (!rh->rh4ExpOverflowLogged) {
        rh->rh4ExpOverflowLogged = true;
        platform::logLine("An expression is too deep to be evaluated; its value is 0");
    }
}

}  // namespace

int argumentCount(CRun* rh, tagEXP token) {
    const int16_t type = token.expType();
    const int n = token.expNum();
    if (type >= EXTENSION_TYPES_FROM && n >= OWN_EXPRESSIONS_FROM)
        return extensionArgumentCount(rh, type, n - OWN_EXPRESSIONS_FROM);
    return routineArguments(type, n);
}

int extensionArgumentCount(CRun* rh, int16_t type, int32_t n) {
    const CExtLoader* list = extensionList(rh);
    return list != nullptr ? CExtMaker::argumentsOf(list->getExpressionArguments(type), n) : UNKNOWN;
}

void expressionStarts(CRun* rh, tagEXP first) {
    if (readingDepth == readings.size()) readings.emplace_back();
    Reading& r = readings[readingDepth++];
    r.rh = rh;
    r.start = first.p;
    r.end = nullptr;
    r.read = false;
}

void expressionEnds() {
    if (readingDepth > 0) readingDepth--;
}

bool argumentsFollow(CRun* rh, tagEXP token) {
    switch (afterCall(learned(rh), token)) {
        case After::ARGUMENT: return true;
        case After::NONE: return false;
        case After::MINUS: return minusCallTakesArguments(rh, token);
    }
    return false;
}

bool separatesArguments(CRun* rh, tagEXP ending) {
    if (ending.isEnd()) return false;
    return !closesUncounted(learned(rh), ending);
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
