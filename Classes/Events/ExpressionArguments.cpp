#include "ExpressionArguments.h"

#include <algorithm>
#include <array>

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
// Read in operator position, every ending token of an expression either closes a construct or
// separates two arguments, and every parenthesis and call with arguments needs exactly one closing
// token. Where each token stands (operand or operator) does not depend on whether such a call
// takes arguments: the minus after it is followed by an operand either way. So the closings that
// the parentheses and the calls known to take arguments leave over are those of the calls followed
// by a minus that take arguments: they are the first ones, as many as there are closings over.
// One pass over the expression counts them; a second, made as the evaluation moves on, counts the
// calls followed by a minus that come before the one asked about.
struct MinusCalls {
    const CRun* rh = nullptr;
    const uint8_t* start = nullptr;   // the expression's first token
    bool counted = false;             // `over` is known
    int32_t over = 0;                 // closings left over by the known constructs
    tagEXP cursor{};                  // the walk's position, in operand (`operand`) or operator position
    bool operand = true;
    int32_t before = 0;               // calls followed by a minus met before the cursor
};
MinusCalls minusCalls;

// One step of the walk over an expression: moves past the token at `at` and answers the next one.
// Counts the constructs that need a closing, the closings, and the calls followed by a minus.
struct Walk {
    CRun* rh;
    const CExtLoader* codes;
    int32_t openers = 0, closings = 0, minusCalls = 0;
    tagEXP step(tagEXP at, bool& operand) {
        const int32_t e = at.expCode();
        if (!operand) {
            if (isOperator(e)) {
                operand = true;
            } else if (closesUncounted(codes, at)) {
                closings++;
            } else {
                operand = true;
            }
            return at.next();
        }
        if (e == EXP_MINUS) return at.next();
        if (e == EXP_PARENTH_OPEN) {
            openers++;
            return at.next();
        }
        int m = at.expType() != 0 ? argumentCount(rh, at) : 0;
        if (m == UNKNOWN) {
            const After after = afterCall(codes, at);
            if (after == After::MINUS) {
                minusCalls++;
                return at.next();  // the minus, unary or not, is followed by an operand
            }
            m = after == After::ARGUMENT ? 1 : 0;
        }
        if (m > 0)
            openers++;
        else
            operand = false;
        return at.next();
    }
};

// Whether the call without a count at `call`, followed by a minus, takes arguments.
bool minusCallTakesArguments(CRun* rh, tagEXP call) {
    MinusCalls& m = minusCalls;
    if (m.rh != rh || m.start == nullptr || call.p < m.start) return false;
    const CExtLoader* codes = learned(rh);
    if (!m.counted) {
        Walk all{rh, codes};
        bool operand = true;
        for (tagEXP t{const_cast<uint8_t*>(m.start)}; !t.isEnd();) t = all.step(t, operand);
        m.over = all.closings - all.openers;
        m.counted = true;
        m.cursor = tagEXP{const_cast<uint8_t*>(m.start)};
        m.operand = true;
        m.before = 0;
    }
    if (call.p < m.cursor.p) {  // read again (a parameter evaluated twice): walk from the start
        m.cursor = tagEXP{const_cast<uint8_t*>(m.start)};
        m.operand = true;
        m.before = 0;
    }
    Walk w{rh, codes};
    while (m.cursor.p < call.p && !m.cursor.isEnd()) m.cursor = w.step(m.cursor, m.operand);
    m.before += w.minusCalls;
    if (m.cursor.p != call.p) {  // not a token of this expression
        m.start = nullptr;
        return false;
    }
    return m.before < m.over;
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
    minusCalls.rh = rh;
    minusCalls.start = first.p;
    minusCalls.counted = false;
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
