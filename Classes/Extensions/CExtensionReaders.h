// What the two parameter readers of extension conditions and actions share: the parameters of the
// current record, by number, and the readers common to both. A reader points into the event
// program and owns nothing; the run header keeps one of each and points it at each record just
// before the extension runs it.
//
// Every read stays inside the parameter it reads: bytes past the parameter's size read 0, a stored
// string ends at the parameter's end, and a number at or past the record's parameter count (or past
// the sixteenth) reads nothing (0, "" or null). Only the expression parameter codes are evaluated;
// any other code where an expression is taken reads 0 or "".
#pragma once

#include <cstdint>
#include <string>

#include "EventRecords.h"

class CRun;

class CExtensionReader {
public:
    static constexpr int MAX_PARAMS = 16;
    // Parameter codes the readers take stored values from.
    static constexpr int16_t PARAM_TIME = 2;
    static constexpr int16_t PARAM_ANIMATION = 10;
    static constexpr int16_t PARAM_COLOUR = 24;
    static constexpr int16_t PARAM_NEWDIRECTION = 29;
    static constexpr int16_t PARAM_FILENAME = 40;
    static constexpr int16_t PARAM_FILENAME2 = 63;

    // Records the addresses of the record's parameters, the first MAX_PARAMS of them, in order.
    void initialize(tagEVT evt);
    // Parameter num of the record, or an empty view.
    tagEVP param(int32_t num) const;

    int32_t getParamExpression(CRun* rh, int32_t num) const;
    int32_t getParamSpeed(CRun* rh, int32_t num) const { return getParamExpression(rh, num); }
    double getParamExpDouble(CRun* rh, int32_t num) const;
    // Held by a temporary value of the run.
    const std::u16string& getParamExpString(CRun* rh, int32_t num) const;
    // The stored value for its own code, otherwise the expression's integer value.
    int32_t getParamTime(CRun* rh, int32_t num) const;
    int32_t getParamAnimation(CRun* rh, int32_t num) const {
        return storedShortOrExpression(rh, num, PARAM_ANIMATION);
    }
    int32_t getParamNewDirection(CRun* rh, int32_t num) const {
        return storedShortOrExpression(rh, num, PARAM_NEWDIRECTION);
    }
    // 0x00RRGGBB: the stored 0x00BBGGRR colour, or the expression's value, with red and blue
    // exchanged and bits 24-31 cleared.
    int32_t getParamColour(CRun* rh, int32_t num) const;
    // Code 40: the stored name by the application's unicode flag; code 63 (getParamFilename2): the
    // stored 8-bit name; otherwise the string expression's value. Kept in the run's temporary string
    // slot until the next file-name read.
    const std::u16string& getParamFilename(CRun* rh, int32_t num) const;
    const std::u16string& getParamFilename2(CRun* rh, int32_t num) const;
    // The stored 16-bit value, whatever the code.
    int16_t getParamBorder(CRun* rh, int32_t num) const { return storedShort(num); }
    int16_t getParamAltValue(CRun* rh, int32_t num) const { return storedShort(num); }
    int16_t getParamDirection(CRun* rh, int32_t num) const { return storedShort(num); }
    int16_t getParamPlayer(CRun* rh, int32_t num) const { return storedShort(num); }
    int16_t getParamJoyDirection(CRun* rh, int32_t num) const { return storedShort(num); }
    int16_t getParamFrame(CRun* rh, int32_t num) const { return storedShort(num); }
    int16_t getParamClick(CRun* rh, int32_t num) const { return storedShort(num); }
    // The parameter itself.
    tagEVP getParamEvery(CRun* rh, int32_t num) const { return param(num); }

    tagEVP pParams[MAX_PARAMS] = {};
    int32_t nParams = 0;  // parameters recorded
    int32_t callsUnderWay = 0;  // extension calls reading through this reader now (set by the dispatch)

protected:
    // Bytes of the parameter from its start; 0 past its size.
    static uint8_t byteAt(tagEVP p, int32_t offset);
    static int16_t shortAt(tagEVP p, int32_t offset);
    static int32_t intAt(tagEVP p, int32_t offset);
    int16_t storedShort(int32_t num) const { return shortAt(param(num), 4); }
    // The expression of an expression parameter; 0 for any other.
    int32_t expressionInt(CRun* rh, tagEVP p) const;
    // The stored 16-bit value for the code, otherwise the expression's integer value.
    int32_t storedShortOrExpression(CRun* rh, int32_t num, int16_t code) const;
    const std::u16string& storeFilename(CRun* rh, std::u16string name) const;
};
