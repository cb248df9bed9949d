// How many arguments follow a function token, and how to pass arguments without evaluating them.
//
// A function's arguments follow its token, each ended by one ending token (any code from
// 0x00140000 up, or negative, met in operator position): the separator before the next argument,
// the closing token after the last. Data files do not agree on which codes these are, so arguments
// are told apart by their number: every routine that takes arguments has a count (the system
// functions and the object kinds' expressions below, an extension kind's from its registry line).
// An extension kind the engine does not host has no counts: its calls are read by the file's own
// two ending codes, learned once per file from every frame's program (from the parentheses and the
// counted calls that hold no call without a count, also those opened after one followed by a
// minus), or, when the file does not tell, by what follows an ending token: one followed by an
// operand separates, one followed by an ending, the end or an operator other than minus closes, one
// followed by a minus may do either (a token is an operand only if it can be one: the opening
// parenthesis is the only negative one, and an object's token holds 4 bytes of data where an
// ending token has none). Such a call followed by a minus takes arguments, and such an ending
// separates, only when the expression cannot be read otherwise, given what each open construct
// still needs; a token with the bytes of a system function without data and of an ending code is
// taken both ways where an argument may begin, the ending first. An expression that no reading
// fits is damaged: none of its calls without a count takes arguments (ExpressionArguments.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "EventRecords.h"

class CRun;
class CRunApp;

namespace exparguments {

constexpr int UNKNOWN = -1;

// Whether the code ends a (sub)expression when met in operator position.
inline bool isEndingCode(int32_t e) { return static_cast<uint32_t>(e) - 1u > 0x13FFFEu; }

// The number of arguments the routine of an operand token reads: 0 for constants and for routines
// without arguments, UNKNOWN for an extension expression whose kind gives no count.
int argumentCount(CRun* rh, tagEXP token);
// The same for an extension kind's own expression n (from 0) of an object type.
int extensionArgumentCount(CRun* rh, int16_t type, int32_t n);

// Whether the expression from `first` holds a call without a count (the kinds' counts taken from the
// application's extension list): only such an expression needs a reading when it is evaluated.
bool holdsCallWithoutCount(const CRunApp* app, tagEXP first);

// What the reading of an expression's calls followed by a minus found. It depends on the
// expression's tokens, the kinds' counts and the file's ending codes only, so a program keeps the
// reading of each of its expressions once made (CEventProgram::keptReadingOf), for as long as its
// records are loaded; the codes and the list of kinds it was made with are kept with it, and a
// reading made with others is made again.
struct KeptReading {
    bool made = false;
    const void* kinds = nullptr;  // the extension list it was made with
    uint8_t endings = 0;          // and what it told of the file's codes
    int32_t closing = 0, separator = 0;
    uint32_t length = 0;  // from the first token to the end token
    bool tooDeep = false;   // no reading but deeper than evaluation goes: the evaluation stops
    bool twoWays = false;   // a choice could be read either way
    bool overWorked = false;  // more work to read than any ordinary expression: no call takes arguments
    bool damaged = false;     // no reading at any depth: no call takes arguments
    // Offsets of the choices read the other way: the calls that take arguments, the endings that
    // separate.
    std::vector<uint32_t> decided;
    // Offsets of the tokens that may be an ending or a function where an argument may begin and
    // that the reading takes as endings.
    std::vector<uint32_t> takenAsEndings;
};

// Marks the first token of an expression about to be evaluated, and its end: what a call followed
// by a minus is read against. Expressions evaluated while another is under way nest.
void expressionStarts(CRun* rh, tagEXP first);
void expressionEnds();

// For a call of unknown count: whether arguments follow its token.
bool argumentsFollow(CRun* rh, tagEXP token);
// For a call of unknown count: whether the ending token after one of its arguments separates it from
// another one (rather than closing the call).
bool separatesArguments(CRun* rh, tagEXP ending);

// Passes `count` arguments (UNKNOWN: as many as the call has) from the first token of the first,
// without evaluating anything, entering nested calls and parentheses by their own counts. Answers
// the ending token of the last argument, or the end of the expression when it comes first (also
// when the calls nest deeper than evaluation goes: the evaluation then stops, as it does there).
tagEXP passArguments(CRun* rh, tagEXP at, int count);

}  // namespace exparguments
