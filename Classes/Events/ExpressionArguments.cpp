#include "ExpressionArguments.h"

#include <array>

#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtLoader.h"
#include "CRun.h"
#include "CRunApp.h"
#include "Log.h"

namespace exparguments {
namespace {

constexpr int OWN_EXPRESSIONS_FROM = 80;         // the kinds' own expressions come after the common ones
constexpr int EXTENSION_TYPES_FROM = 32;
constexpr int MAX_LEVELS = 160;       // nested calls and parentheses passed at once, as deep as evaluation goes
constexpr int MAX_LOOK_AHEAD = 8;     // nested look-aheads for a minus after a call of unknown count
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

// What learning sees of the file: the codes that closed counted calls and parentheses and those
// that separated their arguments.
struct Sightings {
    int32_t closing = 0, separating = 0;
    bool closed = false, clash = false;
    void ending(int32_t code, bool closes) {
        if (closes) {
            if (!closed) closing = code, closed = true;
            clash = clash || code != closing;
        } else {
            separating = code;
            clash = clash || (closed && code == closing);
        }
    }
};
Sightings* learning = nullptr;  // set while a program is read for its endings
int lookAheads = 0;

tagEXP passFrom(CRun* rh, tagEXP at, int count);

// Reads the current frame's program once per file for the code that closes parentheses and
// counted calls.
void learnEndings(CRun* rh, CExtLoader& list) {
    Sightings seen;
    if (rh->rhEvtProg != nullptr) {
        learning = &seen;
        rh->rhEvtProg->forEachParam([&](tagEVT, tagEVP p) {
            if (isExpressionParam(p.evpCode())) passFrom(rh, p.firstToken(), 1);
        });
        learning = nullptr;
    }
    if (seen.closed && !seen.clash) {
        list.endings = CExtLoader::Endings::LEARNED;
        list.closingCode = seen.closing;
        return;
    }
    list.endings = CExtLoader::Endings::UNTOLD;
    platform::logLine(
        "The data file does not tell which token closes a function's arguments: expressions of extensions "
        "the engine does not know are read by the tokens that follow them");
}

// Whether the token begins an operand, and so an argument, other than by a minus.
bool beginsOperand(tagEXP t) { return !t.isEnd() && t.expType() != 0; }

tagEXP passFrom(CRun* rh, tagEXP at, int count) {
    if (count == 0) return at;
    // levels[d]: the arguments still to come after the current one at level d, or UNCOUNTED.
    std::array<int16_t, MAX_LEVELS> levels;
    int depth = 1;
    levels[0] = static_cast<int16_t>(count == UNKNOWN ? UNCOUNTED : count - 1);
    std::array<bool, MAX_LEVELS> counted;
    counted[0] = count != UNKNOWN;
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
                while (!at.isEnd()) at = at.next();
                return at;
            }
            counted[static_cast<size_t>(depth)] = m != UNKNOWN;
            levels[static_cast<size_t>(depth++)] = static_cast<int16_t>(m == UNKNOWN ? UNCOUNTED : m - 1);
            continue;
        }
        if (!isEndingCode(e)) {
            operand = true;
            at = at.next();
            continue;
        }
        int16_t& left = levels[static_cast<size_t>(depth - 1)];
        const bool more = left == UNCOUNTED ? separatesArguments(rh, at) : left > 0;
        // The outermost level of a learning pass is a whole parameter, not a call.
        if (learning != nullptr && counted[static_cast<size_t>(depth - 1)] && depth > 1) learning->ending(e, !more);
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

bool argumentsFollow(CRun* rh, tagEXP token) {
    const tagEXP next = token.next();
    if (beginsOperand(next)) return true;
    if (next.expCode() != EXP_MINUS || lookAheads >= MAX_LOOK_AHEAD) return false;
    // A minus: a unary one when what it begins is ended as an argument is, by an ending token of
    // its own; a subtraction after a call without arguments runs on to the enclosing end.
    lookAheads++;
    const tagEXP ending = passFrom(rh, next, 1);
    lookAheads--;
    return !ending.isEnd();
}

bool separatesArguments(CRun* rh, tagEXP ending) {
    if (ending.isEnd()) return false;
    CExtLoader* list = extensionList(rh);
    if (list != nullptr && learning == nullptr) {
        if (list->endings == CExtLoader::Endings::UNKNOWN) learnEndings(rh, *list);
        if (list->endings == CExtLoader::Endings::LEARNED) return ending.expCode() != list->closingCode;
    }
    return beginsOperand(ending.next());
}

tagEXP passArguments(CRun* rh, tagEXP at, int count) { return passFrom(rh, at, count); }

}  // namespace exparguments
