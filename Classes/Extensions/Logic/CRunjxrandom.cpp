/*
 * Draws random numbers and lets one of several events run by weight. For such a group an action
 * draws a number below the total weight, sets the position to 0 and raises an event; its
 * conditions then claim slices of the range one after another, and the one whose slice holds the
 * number is true. The unnamed group keeps its numbers in the global fields, a named one in the
 * current fields, which are put back once its event has run. The draws share the generator that
 * newSeed() and action 1 seed.
 */
#include "CRunjxrandom.h"

#include <stdlib.h>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CExtension.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "StringUtilities.h"
#include "WallClock.h"

namespace {

constexpr int32_t CND_GROUP = 1, CND_NAMED_GROUP = 2;

// Whether the drawn number falls in the slice of weight w that starts at the position handed out
// so far; the position moves past the slice.
bool inSlice(int32_t& position, int32_t drawn, int32_t w) {
    // With weights 30 and 70 and 45 drawn, the first slice is 0 to 29 and fails, leaving the
    // position at 30; the second is 30 to 99 and holds. The start is kept in 64 bits so that
    // adding the weight cannot overflow. A weight of 0 or less holds no number.
    int64_t from = position;
    position = static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(w));
    return from <= drawn && drawn < from + w;
}

// The one character of the Windows-1252 code.
std::u16string character(uint8_t code) { return decodeWindows1252(&code, 1); }

}  // namespace

// The test of n also keeps the modulo from dividing by 0.
int32_t CRunjxrandom::_random(int32_t n) { return n > 0 ? rand() % n : 0; }

int32_t CRunjxrandom::randommm(int32_t a, int32_t b) {
    // The difference and the sum are taken unsigned, where overflow wraps instead of being
    // undefined. For 5 and 8 the span is 3 and the answer 5, 6 or 7; a span of 0 or less answers
    // a.
    int32_t span = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(_random(span)));
}

void CRunjxrandom::newSeed() {
    // The seed is in whole seconds, so two seedings within the same second start the same
    // sequence.
    auto seed = static_cast<int32_t>(platform::wallClock().secondsSinceEpoch());
    srand(static_cast<unsigned>(seed));
    lastSeed = seed;
}

bool CRunjxrandom::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    currentGroupName.reset();
    newSeed();
    return true;
}

bool CRunjxrandom::condition(int32_t num, CCndExtension* cnd) {
    if (cnd == nullptr || rh == nullptr) return false;
    switch (num) {
        case 0:
            // The draw is 0 to 99: a chance of 30 holds for the 30 numbers 0 to 29, 100 or more
            // always holds, 0 or less never does.
            return _random(100) < cnd->getParamExpression(rh, 0);
        case CND_GROUP:
            // The position moves even when the answer is false, so the order in which the
            // conditions are tested decides which numbers each one owns.
            return inSlice(globalPosition, globalRandom, cnd->getParamExpression(rh, 0));
        case CND_NAMED_GROUP: {
            std::u16string name = cnd->getParamExpString(rh, 0);
            int32_t w = cnd->getParamExpression(rh, 1);
            // A condition of another group must leave before inSlice(), or it would use up part of
            // the running group's range. The names are compared with case.
            if (!currentGroupName || *currentGroupName != name) return false;
            return inSlice(currentPosition, currentRandom, w);
        }
        default:
            return false;
    }
}

void CRunjxrandom::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case 0:
            newSeed();
            break;
        case 1:
            // A chosen seed makes the draws after it repeatable.
            lastSeed = act->getParamExpression(rh, 0);
            srand(static_cast<unsigned>(lastSeed));
            break;
        case 2: {
            int32_t total = act->getParamExpression(rh, 0);
            // Without a usable total the weights count as percentages. If the weights add up to
            // less than the total, a number beyond them runs no event of the group.
            globalPercentMax = total > 0 ? total : 100;
            globalRandom = _random(globalPercentMax);
            globalPosition = 0;
            if (ho != nullptr) ho->generateEvent(CND_GROUP, ho->getEventParam());
            break;
        }
        case 3: {
            std::u16string name = act->getParamExpString(rh, 0);
            int32_t total = act->getParamExpression(rh, 1);
            // A group run from the events of another leaves the outer one as it was.
            std::optional<std::u16string> outerName = std::move(currentGroupName);
            // The outer numbers wait in locals of this call, so groups can nest to any depth, each
            // call putting back what it found.
            const int32_t outerMax = currentPercentMax, outerRandom = currentRandom, outerPosition = currentPosition;
            currentGroupName = std::move(name);
            currentPercentMax = total > 0 ? total : 100;
            currentRandom = _random(currentPercentMax);
            currentPosition = 0;
            if (ho != nullptr) ho->generateEvent(CND_NAMED_GROUP, ho->getEventParam());
            currentGroupName = std::move(outerName);
            currentPercentMax = outerMax;
            currentRandom = outerRandom;
            currentPosition = outerPosition;
            break;
        }
        default:
            break;
    }
}

CValue* CRunjxrandom::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr) return nullptr;
    // Each call takes the next parameter of the expression, so the calls have to follow the
    // parameters' order; a and b below are read in separate statements for that reason.
    auto integer = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    auto text = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr && v->getType() == CValue::TYPE_STRING ? v->getString() : std::u16string();
    };
    switch (num) {
        case 0:
            return rh->getTempValue(_random(integer()));
        case 1: {
            int32_t a = integer();
            int32_t b = integer();
            return rh->getTempValue(randommm(a, b));
        }
        case 2:
            return rh->getTempValue(lastSeed);
        case 3:
            return rh->getTempString(character(static_cast<uint8_t>(randommm(97, 122))));
        case 4: {
            // 0 to 9 become the codes 48 to 57, the digits; 10 to 35 become 97 to 122, the small
            // letters.
            int32_t k = _random(36);
            return rh->getTempString(character(static_cast<uint8_t>(k < 10 ? k + 48 : k + 87)));
        }
        case 5:
            // The codes run from 1 to 254, so 0 is not drawn.
            return rh->getTempString(character(static_cast<uint8_t>(_random(254) + 1)));
        case 6: {
            // Just the low byte counts: 321 gives 65, the letter A. A code of 0, also from 256,
            // gives a space.
            auto code = static_cast<uint8_t>(integer() & 0xFF);
            return rh->getTempString(code == 0 ? std::u16string(u" ") : character(code));
        }
        case 7: {
            std::u16string s = text();
            // This is the UTF-16 unit, not the Windows-1252 code: the euro sign gives 8364, not
            // 128.
            return rh->getTempValue(s.empty() ? 0 : static_cast<int32_t>(s[0]));
        }
        case 8:
            return rh->getTempString(toUpperText(text()));
        case 9:
            return rh->getTempString(toLowerText(text()));
        default:
            return nullptr;
    }
}

void CRunjxrandom::dumpFields(DumpSink& sink) { sink.integer("seed", lastSeed); }
