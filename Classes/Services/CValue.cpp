/*
 * Implements a value that is an integer, a double or a string, with the type field choosing which
 * of the three stored fields counts. The force methods replace both type and content, while
 * setValue converts the incoming value to the type already held. Binary operations first pass
 * through matched, which may turn either operand into a double, so the right operand can change
 * too. Arithmetic then works on the receiver's field directly, and bitwise operations and
 * comparisons go through two shared templates.
 */
#include "CValue.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "StringUtilities.h"

int32_t doubleToIntSaturated(double d) {
    // NaN and out-of-range values are sorted out before the cast, because converting them to
    // int32_t is undefined behaviour in C++. In range, -2.9 becomes -2.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

namespace {
// Keeps the low 32 bits of a 64-bit result: 2147483647 + 1 is 2147483648, which becomes
// -2147483648. Callers widen to 64 bits before calculating, so the signed operation itself cannot
// overflow.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

int32_t intRemainder(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;  // -1 also covers INT_MIN % -1
    return a % b;
}
}  // namespace

void CValue::forceDouble(double v) {
    releaseString();
    type = TYPE_DOUBLE;
    doubleValue = v;
}

void CValue::forceString(std::u16string_view s) {
    // The swap below leaves the old text in the copy, which frees it on return.
    std::u16string copy(s);  // copied first: s may be this value's own text
    type = TYPE_STRING;
    stringValue.swap(copy);
}

// Swapping with a temporary hands the buffer to it for release; clear() alone would normally keep
// the capacity.
void CValue::freeString() { std::u16string().swap(stringValue); }

void CValue::forceOther(const CValue& other) {
    if (&other == this) return;
    switch (other.type) {
        case TYPE_INT: forceInt(other.intValue); break;
        case TYPE_DOUBLE: forceDouble(other.doubleValue); break;
        case TYPE_STRING: forceString(other.stringValue); break;
        default: releaseString(); type = other.type; break;
    }
}

// The receiver's type stays as it is: an integer given 3.7 stores 3, a number given a string
// stores 0, and a string given a number becomes empty.
void CValue::setValue(const CValue& other) {
    switch (type) {
        case TYPE_STRING: forceString(other.getString()); break;
        case TYPE_DOUBLE: doubleValue = other.getDouble(); break;
        case TYPE_INT: intValue = other.getInt(); break;
        default: break;
    }
}

// Reached from getInt when the type is not integer; a string yields 0 and its text is not parsed.
int32_t CValue::getOtherInt() const {
    switch (type) {
        case TYPE_INT: return intValue;
        case TYPE_DOUBLE: return doubleToIntSaturated(doubleValue);
        default: return 0;
    }
}

double CValue::getDouble() const {
    switch (type) {
        case TYPE_INT: return static_cast<double>(intValue);
        case TYPE_DOUBLE: return doubleValue;
        default: return 0.0;
    }
}

const std::u16string& CValue::getString() const {
    // Static, so the returned reference stays valid when the value holds no text.
    static const std::u16string empty;
    return type == TYPE_STRING ? stringValue : empty;
}

std::u16string CValue::description() const {
    char buffer[64];
    switch (type) {
        case TYPE_INT:
            std::snprintf(buffer, sizeof buffer, "CValue int: '%i'", intValue);
            return asciiToText(buffer);
        case TYPE_DOUBLE:
            // The narrowing to float limits the precision shown: 16777217.0 prints as
            // 16777216.000000.
            std::snprintf(buffer, sizeof buffer, "CValue double: '%f'", static_cast<double>(static_cast<float>(doubleValue)));
            return asciiToText(buffer);
        case TYPE_STRING: return u"CValue string: '" + stringValue + u"'";
        default: return std::u16string();
    }
}

void CValue::convertToDouble() {
    if (type == TYPE_INT) {
        doubleValue = static_cast<double>(intValue);
        type = TYPE_DOUBLE;
    }
}

void CValue::convertToInt() {
    if (type == TYPE_DOUBLE) {
        intValue = getInt();
        type = TYPE_INT;
    }
}

// Only an integer paired with a double is converted, always towards double; with a string on
// either side both operands are left alone.
void CValue::getCompatibleTypes(CValue& other) {
    if (type == TYPE_INT && other.type == TYPE_DOUBLE) convertToDouble();
    else if (type == TYPE_DOUBLE && other.type == TYPE_INT) other.convertToDouble();
}

namespace {
// Both operands after type matching: true when they can be combined (same number type or both strings).
bool matched(CValue& a, CValue& b) {
    if (a.type != b.type) a.getCompatibleTypes(b);
    return a.type == b.type;
}
}  // namespace

void CValue::add(CValue& other) {
    if (!matched(*this, other)) return;
    switch (type) {
        // The sum is taken in 64 bits, then wrapped.
        case TYPE_INT: intValue = wrap(static_cast<int64_t>(intValue) + other.intValue); break;
        case TYPE_DOUBLE: doubleValue += other.doubleValue; break;
        case TYPE_STRING: stringValue = stringValue + other.stringValue; break;
    }
}

void CValue::sub(CValue& other) {
    if (!matched(*this, other)) return;
    if (type == TYPE_INT) intValue = wrap(static_cast<int64_t>(intValue) - other.intValue);
    else if (type == TYPE_DOUBLE) doubleValue -= other.doubleValue;
}

void CValue::mul(CValue& other) {
    if (!matched(*this, other)) return;
    if (type == TYPE_INT) intValue = wrap(static_cast<int64_t>(intValue) * other.intValue);
    else if (type == TYPE_DOUBLE) doubleValue *= other.doubleValue;
}

void CValue::div(CValue& other) {
    if (!matched(*this, other)) return;
    if (type == TYPE_INT) {
        // Zero and -1 are handled before the plain division: the first has no quotient, and
        // -2147483648 / -1 does not fit in 32 bits, so it wraps back to -2147483648. Other
        // quotients truncate toward zero, as in -7 / 2 = -3.
        if (other.intValue == 0) intValue = 0;
        else if (other.intValue == -1) intValue = wrap(-static_cast<int64_t>(intValue));
        else intValue /= other.intValue;
    } else if (type == TYPE_DOUBLE) {
        doubleValue = other.doubleValue == 0.0 ? 0.0 : doubleValue / other.doubleValue;
    }
}

void CValue::mod(CValue& other) {
    if (!matched(*this, other)) return;
    if (type == TYPE_INT) {
        intValue = intRemainder(intValue, other.intValue);
    } else if (type == TYPE_DOUBLE) {
        // The remainder of two doubles is taken on their integer parts: 7.9 mod 3.5 gives 7 % 3 =
        // 1.0. A divisor such as 0.5 truncates to 0 and therefore gives 0.0.
        int32_t divisor = other.getInt();
        doubleValue = (other.doubleValue == 0.0 || divisor == 0) ? 0.0 : static_cast<double>(intRemainder(getInt(), divisor));
    }
}

void CValue::pow(CValue& other) {
    if (!matched(*this, other)) return;
    if (type == TYPE_INT || type == TYPE_DOUBLE) {
        // Calculated before the type changes, because getDouble reads the field that type selects.
        // The result is a double even for two integers: 2 to the power 3 gives 8.0.
        double r = std::pow(getDouble(), other.getDouble());
        type = TYPE_DOUBLE;
        doubleValue = r;
    }
}

void CValue::negate() {
    if (type == TYPE_INT) intValue = wrap(-static_cast<int64_t>(intValue));
    else if (type == TYPE_DOUBLE) doubleValue = -doubleValue;
}

namespace {
// Doubles are reduced to integers and the receiver becomes an integer: 6.7 & 3.2 is 6 & 3 = 2. The
// right operand keeps the type that matching gave it.
template <typename Op>
void bitwise(CValue& a, CValue& b, Op op) {
    if (!matched(a, b)) return;
    if (a.type == CValue::TYPE_INT) a.intValue = op(a.intValue, b.intValue);
    else if (a.type == CValue::TYPE_DOUBLE) a.forceInt(op(a.getInt(), b.getInt()));
}

// The mixed argument is the answer for a string against a number. Two strings are compared by code
// unit, and the sign of that result is tested against 0, so one cmp serves all three types.
template <typename Cmp>
bool compare(CValue& a, CValue& b, Cmp cmp, bool mixed) {
    if (!matched(a, b)) return mixed;
    switch (a.type) {
        case CValue::TYPE_INT: return cmp(a.intValue, b.intValue);
        case CValue::TYPE_DOUBLE: return cmp(a.doubleValue, b.doubleValue);
        case CValue::TYPE_STRING: return cmp(a.stringValue.compare(b.stringValue), 0);
        default: return false;
    }
}
}  // namespace

void CValue::andLog(CValue& other) { bitwise(*this, other, [](int32_t x, int32_t y) { return x & y; }); }
void CValue::orLog(CValue& other) { bitwise(*this, other, [](int32_t x, int32_t y) { return x | y; }); }
void CValue::xorLog(CValue& other) { bitwise(*this, other, [](int32_t x, int32_t y) { return x ^ y; }); }

bool CValue::equal(CValue& o) { return compare(*this, o, [](auto x, auto y) { return x == y; }, false); }
bool CValue::notEqual(CValue& o) { return compare(*this, o, [](auto x, auto y) { return x != y; }, true); }
bool CValue::greater(CValue& o) { return compare(*this, o, [](auto x, auto y) { return x >= y; }, false); }
bool CValue::lower(CValue& o) { return compare(*this, o, [](auto x, auto y) { return x <= y; }, false); }
bool CValue::greaterThan(CValue& o) { return compare(*this, o, [](auto x, auto y) { return x > y; }, false); }
bool CValue::lowerThan(CValue& o) { return compare(*this, o, [](auto x, auto y) { return x < y; }, false); }
