// The value of every expression, global value, alterable value and temporary value: a signed 32-bit
// integer (type 0), a double (type 1) or a string (type 2). Binary operations work in place: the
// receiver is the left operand and receives the result. An integer meeting a double is turned into a
// double in place, whichever operand it is. Integer arithmetic wraps; division and remainder by zero
// give 0. Operations between a string and a number change nothing; comparisons of such a pair are
// false (notEqual: true).
#pragma once

#include <cstdint>
#include <string>

class CValue {
public:
    static constexpr int16_t TYPE_INT = 0;
    static constexpr int16_t TYPE_DOUBLE = 1;
    static constexpr int16_t TYPE_STRING = 2;

    int16_t type = TYPE_INT;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    std::u16string stringValue;  // meaningful only when type is 2

    CValue() = default;
    explicit CValue(int32_t v) : type(TYPE_INT), intValue(v) {}
    explicit CValue(double v) : type(TYPE_DOUBLE), doubleValue(v) {}
    explicit CValue(std::u16string s) : type(TYPE_STRING), stringValue(std::move(s)) {}
    CValue(const CValue& other) = default;
    CValue& operator=(const CValue& other) = default;

    void forceInt(int32_t v) {
        releaseString();
        type = TYPE_INT;
        intValue = v;
    }
    void forceDouble(double v);
    void forceString(std::u16string_view s);
    void forceValue(const CValue& other) {
        if (other.type == TYPE_INT && &other != this)
            forceInt(other.intValue);
        else
            forceOther(other);
    }
    void setValue(const CValue& other);
    // Empties the text and gives back its memory; a text held in the string's own small buffer is
    // only cleared, which costs nothing when it is empty already.
    void releaseString() {
        if (stringValue.capacity() > std::u16string().capacity())
            freeString();
        else
            stringValue.clear();
    }

    int16_t getType() const { return type; }
    int32_t getInt() const { return type == TYPE_INT ? intValue : getOtherInt(); }
    double getDouble() const;
    const std::u16string& getString() const;
    std::u16string description() const;

    void convertToDouble();
    void convertToInt();
    void getCompatibleTypes(CValue& other);

    void add(CValue& other);
    void sub(CValue& other);
    void mul(CValue& other);
    void div(CValue& other);
    void mod(CValue& other);
    void pow(CValue& other);
    void negate();
    void andLog(CValue& other);
    void orLog(CValue& other);
    void xorLog(CValue& other);

    bool equal(CValue& other);
    bool notEqual(CValue& other);
    bool greater(CValue& other);      // >=
    bool lower(CValue& other);        // <=
    bool greaterThan(CValue& other);  // >
    bool lowerThan(CValue& other);    // <

private:
    void freeString();
    int32_t getOtherInt() const;
    void forceOther(const CValue& other);
};

// Truncates toward zero and saturates to the 32-bit range; NaN gives 0.
int32_t doubleToIntSaturated(double d);
