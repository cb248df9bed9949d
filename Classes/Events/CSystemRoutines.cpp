// The system object's conditions, actions and expressions (object type -1).
//
// Expressions are operand routines of the evaluator: each writes its value into the result slot at
// rh4PosPile. A function steps past its own token, evaluates its first argument, and steps past the
// separator before each further argument; the evaluator steps past the closing token. Arguments
// read before another argument is evaluated are copies, since the next evaluation reuses the slot
// above the function's. Angles are in degrees.
#include "CSystemRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "CEventProgram.h"
#include "CLoop.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSystemConditions.h"
#include "EventRoutines.h"
#include "StringUtilities.h"

namespace {

// Degrees in one radian: dividing turns degrees into radians, multiplying turns radians into
// degrees. 90 degrees become 90 / 57.2958 = 1.5708.
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// Looks the slot up from rh4PosPile on each call, so it is the function's own slot only while no
// argument is being evaluated. Neither the index nor the pointer is checked: the slot must already
// hold a value.
CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }

// Past the function's own token, or past the separator before the next argument.
void nextArgument(CRun* rh) { rh->skipExpToken(); }

// Event numbers count from 1; the application counts from 0.
int32_t fromOneBased(int32_t n) { return n == std::numeric_limits<int32_t>::min() ? -1 : n - 1; }

// The s16 global number at data offset 4 of the current token; -1 when the token is too short.
int32_t directGlobalNumber(const tagEXP& token) {
    constexpr int OFFSET = 4;
    // Six data bytes are needed, four skipped and two read; without this test a short token would
    // be read past its end.
    if (token.expSize() < tagEXP::HEADER + OFFSET + 2) return -1;
    return evrec::readS16(token.data() + OFFSET);
}

// Takes an index counted from 0. It may be -1, from fromOneBased(0) or from a token that is too
// short, and is passed on as it is, so getGlobalValueAt must give a value for that too. Without an
// application the result is the integer 0.
void globalValue(CRun* rh, int32_t index) {
    if (rh->rhApp == nullptr) {
        result(rh).forceInt(0);
        return;
    }
    result(rh).forceValue(*rh->rhApp->getGlobalValueAt(index));
}

void globalString(CRun* rh, int32_t index) {
    if (rh->rhApp == nullptr) {
        result(rh).forceString(u"");
        return;
    }
    result(rh).forceString(rh->rhApp->getGlobalStringAt(index));
}

// The format must match the type of the value: "%i" for an int, "%g" for a double, "%X" for an
// unsigned. Each of these fits well within 64 characters, and snprintf cuts anything longer
// instead of overrunning the buffer.
std::u16string formatted(const char* format, auto value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return asciiToText(buffer);
}

// ---- constants, parentheses, values

void expParenthesis(CRun* rh) {
    // The step past the opening token comes first, since getExpression starts at the current
    // token. The whole value is then handed on instead of a number, so that a text in parentheses
    // stays a text.
    rh->skipExpToken();
    CValue* inner = rh->getExpression();
    result(rh).forceValue(*inner);
}

// A constant carries its value in its own token and has no argument, so neither routine moves the
// token position.
void expLong(CRun* rh) { result(rh).forceInt(rh->rh4ExpToken.expLong()); }
void expDouble(CRun* rh) { result(rh).forceDouble(rh->rh4ExpToken.expDouble()); }

void expString(CRun* rh) {
    int16_t index = rh->rh4ExpToken.expStringIndex();
    const CArrayList<std::u16string>* strings =
        rh->rhEvtProg != nullptr ? rh->rhEvtProg->allocatedStrings.get() : nullptr;
    // A missing program, a missing list and an index without a text all end in the same way, as an
    // empty text.
    const std::u16string* text = strings != nullptr ? strings->get(index) : nullptr;
    result(rh).forceString(text != nullptr ? std::u16string_view(*text) : std::u16string_view());
}

void expRandom(CRun* rh) {
    nextArgument(rh);
    // Only the low 16 bits of the argument count: 70000 becomes 4464, 65536 becomes 0 and -1
    // becomes 65535.
    auto n = static_cast<uint16_t>(rh->get_ExpressionInt());
    result(rh).forceInt(rh->random(n));
}

void expGlobalValue(CRun* rh) {
    nextArgument(rh);
    globalValue(rh, fromOneBased(rh->get_ExpressionInt()));
}
// The number stored in the token already counts from 0, so unlike the evaluated one it is not
// lowered by 1.
void expGlobalValueDirect(CRun* rh) { globalValue(rh, directGlobalNumber(rh->rh4ExpToken)); }
void expGlobalString(CRun* rh) {
    nextArgument(rh);
    globalString(rh, fromOneBased(rh->get_ExpressionInt()));
}
void expGlobalStringDirect(CRun* rh) { globalString(rh, directGlobalNumber(rh->rh4ExpToken)); }

void expLoopIndex(CRun* rh) {
    nextArgument(rh);
    // The name may be read without a copy, as no other argument is evaluated before findLoop has
    // used it.
    const CLoop* loop = findLoop(rh, rh->get_ExpressionStringNoCopy());
    // A loop that is not running gives 0, the same as a running one whose index is 0.
    result(rh).forceInt(loop != nullptr ? loop->index : 0);
}

void expEmptyString(CRun* rh) { result(rh).forceString(u""); }
void expNewLine(CRun* rh) { result(rh).forceString(u"\r\n"); }

// ---- conversions

void expNumberToText(CRun* rh) {
    nextArgument(rh);
    const CValue* v = rh->get_ExpressionAnyNoCopy();
    switch (v->getType()) {
        case CValue::TYPE_INT: result(rh).forceString(formatted("%i", v->intValue)); break;
        // "%g" keeps six significant digits and drops trailing zeros: 2.50 gives "2.5" and
        // 1234567.0 gives "1.23457e+06".
        case CValue::TYPE_DOUBLE: result(rh).forceString(formatted("%g", v->doubleValue)); break;
        default: result(rh).forceString(u""); break;
    }
}

void expTextToNumber(CRun* rh) {
    nextArgument(rh);
    const std::u16string& text = rh->get_ExpressionStringNoCopy();
    // The parser sets its target to 0 before it reads the text. That works because the argument
    // was evaluated in a slot above the result's and is not overwritten.
    parseStringToValue(text, result(rh));
}

void expHexadecimal(CRun* rh) {
    nextArgument(rh);
    // Negative numbers show their 32-bit pattern: -1 gives "0xFFFFFFFF". There is no padding, so
    // 255 gives "0xFF".
    auto bits = static_cast<uint32_t>(rh->get_ExpressionInt());
    result(rh).forceString(formatted("0x%X", static_cast<unsigned>(bits)));
}

void expBinary(CRun* rh) {
    nextArgument(rh);
    int32_t n = rh->get_ExpressionInt();
    std::u16string text = u"0b";
    if (n > 0) {
        // Looks for the highest set bit, so that no leading zeros are written: 5 has its top bit
        // at 2 and gives "0b101". The search ends only because n is above 0 and so has a set bit;
        // zero and negative numbers skip it and give "0b" alone.
        int top = 31;
        while ((n >> top) == 0) top--;
        for (int bit = top; bit >= 0; bit--) text += ((n >> bit) & 1) != 0 ? u'1' : u'0';
    }
    result(rh).forceString(text);
}

void expIntegerPart(CRun* rh) {
    nextArgument(rh);
    result(rh).forceInt(rh->get_ExpressionAnyNoCopy()->getInt());
}

void expRound(CRun* rh) {
    nextArgument(rh);
    double d = rh->get_ExpressionDouble();
    double whole = std::trunc(d);
    double fraction = d - whole;
    // The two tests differ at exactly one half, so halves go upwards: 2.5 gives 3 and -2.5 gives
    // -2, while -2.6 gives -3.
    if (fraction >= 0.5) whole += 1;
    else if (fraction < -0.5) whole -= 1;
    result(rh).forceInt(doubleToIntSaturated(whole));
}

// ---- mathematics

template <double (*F)(double)>
void expMaths(CRun* rh) {
    // The function is a template argument, so each instance has the plain signature of an
    // expression routine and can stand in the table directly.
    nextArgument(rh);
    result(rh).forceDouble(F(rh->get_ExpressionDouble()));
}

// The constant is rounded, so the sine computed for 180 would be a tiny number other than 0; the
// exact case is answered directly. Other multiples, such as 360, go through the computation.
double sine(double degrees) { return degrees == 180 ? 0.0 : std::sin(degrees / DEGREES_PER_RADIAN); }
// 90 and 270 get an exact 0 for the same reason as 180 does in sine.
double cosine(double degrees) {
    return degrees == 90 || degrees == 270 ? 0.0 : std::cos(degrees / DEGREES_PER_RADIAN);
}
double tangent(double degrees) { return std::tan(degrees / DEGREES_PER_RADIAN); }
double arcCosine(double x) { return std::acos(x) * DEGREES_PER_RADIAN; }
double arcSine(double x) { return std::asin(x) * DEGREES_PER_RADIAN; }
double arcTangent(double x) { return std::atan(x) * DEGREES_PER_RADIAN; }
double squareRoot(double x) { return std::sqrt(x); }
double decimalLog(double x) { return std::log10(x); }
double naturalLog(double x) { return std::log(x); }
double exponential(double x) { return std::exp(x); }
double absolute(double x) { return std::fabs(x); }
double ceiling(double x) { return std::ceil(x); }
double floorOf(double x) { return std::floor(x); }

// Two numeric arguments.
void twoDoubles(CRun* rh, double& a, double& b) {
    nextArgument(rh);
    // The first number is copied into the caller's variable here, before the second evaluation
    // reuses its slot.
    a = rh->get_ExpressionDouble();
    nextArgument(rh);
    b = rh->get_ExpressionDouble();
}

void expArcTangent2(CRun* rh) {
    double y = 0, x = 0;
    twoDoubles(rh, y, x);
    // The first argument is y and the second x: (1, 0) gives 90. The signs of both choose the
    // quadrant, so the result runs from -180 to 180.
    result(rh).forceDouble(std::atan2(y, x) * DEGREES_PER_RADIAN);
}

void expMinimum(CRun* rh) {
    double a = 0, b = 0;
    twoDoubles(rh, a, b);
    // The result is a double even when both arguments are integers.
    result(rh).forceDouble(a < b ? a : b);
}

void expMaximum(CRun* rh) {
    double a = 0, b = 0;
    twoDoubles(rh, a, b);
    result(rh).forceDouble(a > b ? a : b);
}

void expNot(CRun* rh) {
    nextArgument(rh);
    // Inverts each bit and is not a logical negation: 0 gives -1 and 5 gives -6.
    result(rh).forceInt(~rh->get_ExpressionInt());
}

// ---- colours

void expColour(CRun* rh) {
    nextArgument(rh);
    auto r = static_cast<uint32_t>(rh->get_ExpressionInt());
    nextArgument(rh);
    auto g = static_cast<uint32_t>(rh->get_ExpressionInt());
    nextArgument(rh);
    auto b = static_cast<uint32_t>(rh->get_ExpressionInt());
    // Red takes the lowest byte, then green, then blue: 255, 128, 0 gives 0x0080FF, or 33023. The
    // masks keep a component from spilling into its neighbour, so 256 counts as 0.
    result(rh).forceInt(static_cast<int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)));
}

template <int SHIFT>
void expColourComponent(CRun* rh) {
    // Undoes expColour for one component: shifts of 0, 8 and 16 give red, green and blue. For
    // 33023 a shift of 8 gives 128.
    nextArgument(rh);
    auto c = static_cast<uint32_t>(rh->get_ExpressionInt());
    result(rh).forceInt(static_cast<int32_t>((c >> SHIFT) & 0xFF));
}

// ---- texts

// A text argument followed by an integer argument: the text is copied first.
std::u16string_view textThenCount(CRun* rh, int32_t& count) {
    nextArgument(rh);
    const std::u16string& text = rh->get_ExpressionString();
    nextArgument(rh);
    count = rh->get_ExpressionInt();
    // The view owns nothing and refers to the copy made above. In expMiddle that copy has to last
    // through one more argument.
    return text;
}

void expLeft(CRun* rh) {
    int32_t n = 0;
    std::u16string_view text = textThenCount(rh, n);
    // Caps the count at the length, in 64 bits so that a negative n stays negative in the
    // comparison. "hello" with 9 gives all 5 characters; 0 or less gives an empty text.
    int64_t count = std::min<int64_t>(n, static_cast<int64_t>(text.size()));
    result(rh).forceString(count <= 0 ? std::u16string_view() : text.substr(0, static_cast<size_t>(count)));
}

void expRight(CRun* rh) {
    int32_t n = 0;
    std::u16string_view text = textThenCount(rh, n);
    // The cap also keeps the subtraction below from going under 0: "hello" with 2 starts at 5 - 2
    // = 3 and gives "lo".
    int64_t count = std::min<int64_t>(n, static_cast<int64_t>(text.size()));
    result(rh).forceString(count <= 0 ? std::u16string_view() : text.substr(text.size() - static_cast<size_t>(count)));
}

void expMiddle(CRun* rh) {
    int32_t startArg = 0;
    std::u16string_view text = textThenCount(rh, startArg);
    nextArgument(rh);
    int64_t count = rh->get_ExpressionInt();
    int64_t start = std::max<int64_t>(startArg, 0);
    int64_t length = static_cast<int64_t>(text.size());
    // The start counts from 0. "hello" from 4 for 3 characters is cut to 5 - 4 = 1 and gives "o".
    // A start of 7 leaves -2, hence an empty text, so substr is not called with a start beyond the
    // end, which would throw.
    count = std::min(count, length - start);
    result(rh).forceString(count <= 0 ? std::u16string_view()
                                      : text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

void expLength(CRun* rh) {
    nextArgument(rh);
    // Counts UTF-16 units, so a character stored as a surrogate pair counts as two.
    result(rh).forceInt(static_cast<int32_t>(rh->get_ExpressionStringNoCopy().size()));
}

void expLower(CRun* rh) {
    nextArgument(rh);
    result(rh).forceString(toLowerText(rh->get_ExpressionStringNoCopy()));
}

void expUpper(CRun* rh) {
    nextArgument(rh);
    result(rh).forceString(toUpperText(rh->get_ExpressionStringNoCopy()));
}

// Text, part, then a position: the two texts are copied first.
std::u16string_view textPartPosition(CRun* rh, std::u16string_view& part, uint32_t& position) {
    nextArgument(rh);
    const std::u16string& text = rh->get_ExpressionString();
    nextArgument(rh);
    part = rh->get_ExpressionString();
    nextArgument(rh);
    // A negative position turns into a very large one: -1 becomes 4294967295. expFind then finds
    // nothing, while expFindLast searches the whole text.
    position = static_cast<uint32_t>(rh->get_ExpressionInt());
    return text;
}

int32_t foundAt(size_t position) {
    return position == std::u16string_view::npos ? -1 : static_cast<int32_t>(position);
}

void expFind(CRun* rh) {
    std::u16string_view part;
    uint32_t start = 0;
    std::u16string_view text = textPartPosition(rh, part, start);
    // Positions count from 0. A start at or past the end gives -1 even for an empty part, which
    // find alone would report as found at the text's end.
    result(rh).forceInt(start >= text.size() ? -1 : foundAt(text.find(part, start)));
}

void expFindLast(CRun* rh) {
    std::u16string_view part;
    uint32_t limit = 0;
    std::u16string_view text = textPartPosition(rh, part, limit);
    // The limit is the last place where a match may start, not where it must end: "abc" in
    // "abcabc" is found at 0 with limit 2 and at 3 with limit 3.
    result(rh).forceInt(foundAt(text.rfind(part, std::min<size_t>(limit, text.size()))));
}

// ---- tables

constexpr int EXP_FIRST = -3;
// Expression n sits at slot n + 3, so the 65 slots cover -3 to 61. Numbers given no routine here
// (-3, -2, 36 to 39 and 55 to 58) keep the empty entry from the initialiser. A higher number needs
// a larger array, in both places that state the size.
constexpr std::array<ExpRoutine, 65> makeExpressions() {
    std::array<ExpRoutine, 65> t{};
    auto at = [&t](int number, ExpRoutine r) { t[static_cast<size_t>(number - EXP_FIRST)] = r; };
    at(-1, expParenthesis);
    at(0, expLong);
    at(1, expRandom);
    at(2, expGlobalValue);
    at(3, expString);
    at(4, expNumberToText);
    at(5, expTextToNumber);
    for (int n : {6, 7, 8, 9, 61}) at(n, expEmptyString);
    at(10, expMaths<sine>);
    at(11, expMaths<cosine>);
    at(12, expMaths<tangent>);
    at(13, expMaths<squareRoot>);
    at(14, expMaths<decimalLog>);
    at(15, expMaths<naturalLog>);
    at(16, expHexadecimal);
    at(17, expBinary);
    at(18, expMaths<exponential>);
    at(19, expLeft);
    at(20, expRight);
    at(21, expMiddle);
    at(22, expLength);
    at(23, expDouble);
    at(24, expGlobalValueDirect);
    for (int n : {25, 26, 27, 60}) at(n, expZero);
    at(28, expIntegerPart);
    at(29, expMaths<absolute>);
    at(30, expMaths<ceiling>);
    at(31, expMaths<floorOf>);
    at(32, expMaths<arcCosine>);
    at(33, expMaths<arcSine>);
    at(34, expMaths<arcTangent>);
    at(35, expNot);
    at(40, expMinimum);
    at(41, expMaximum);
    at(42, expColour);
    at(43, expColourComponent<0>);
    at(44, expColourComponent<8>);
    at(45, expColourComponent<16>);
    at(46, expLoopIndex);
    at(47, expNewLine);
    at(48, expRound);
    at(49, expGlobalString);
    at(50, expGlobalStringDirect);
    at(51, expLower);
    at(52, expUpper);
    at(53, expFind);
    at(54, expFindLast);
    at(59, expArcTangent2);
    return t;
}
// Filled during compilation, so a number outside the array stops the build.
constexpr std::array<ExpRoutine, 65> systemExpressions = makeExpressions();


// ---- text to number

int digitValue(char16_t c, int base) {
    // Gives -1 both for a character that is no digit and for a digit too large for the base: "2"
    // is refused in base 2 and accepted in base 16.
    int v = -1;
    if (c >= u'0' && c <= u'9') v = c - u'0';
    else if (c >= u'a' && c <= u'f') v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') v = c - u'A' + 10;
    return v < base ? v : -1;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

const SystemRoutineTables& systemObjectRoutines() {
    // Built on the first call and kept until the program ends, so the reference stays valid.
    // EXP_FIRST has to go with the expression table, whose slot 0 stands for number -3.
    static const SystemRoutineTables tables{systemTriggerConditionRoutines(), systemConditionRoutines(),
                                            systemActionRoutines(), systemExpressions, EXP_FIRST};
    return tables;
}

void parseStringToValue(std::u16string_view s, CValue& value) {
    // Set first, so that the early return below leaves 0. The text must therefore not be stored in
    // this same value.
    value.forceInt(0);
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == u' ') i++;
    // Only a minus or a digit starts a number: "+5" and ".5" give 0.
    if (i >= n || (s[i] != u'-' && !isDigit(s[i]))) return;

    // The prefix is looked for only where the number begins, so "-0x10" is read as a decimal
    // number that stops at the "x" and gives 0.
    if (s[i] == u'0' && i + 1 < n) {
        char16_t kind = s[i + 1];
        int base = 0;
        if ((kind == u'x' || kind == u'X') && n >= 3) base = 16;
        else if (kind == u'b' || kind == u'B') base = 2;
        if (base != 0) {
            // Unsigned arithmetic wraps without undefined behaviour: "0xFFFFFFFF" gives -1, and of
            // a longer number the low 32 bits remain. Reading stops at the first foreign
            // character, so "0b102" gives 2.
            uint32_t v = 0;
            for (size_t j = i + 2; j < n && digitValue(s[j], base) >= 0; j++)
                v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(digitValue(s[j], base));
            value.forceInt(static_cast<int32_t>(v));
            return;
        }
    }

    std::string number;
    bool real = false;
    size_t j = i;
    if (s[j] == u'-') {
        number += '-';
        j++;
    }
    while (j < n && isDigit(s[j])) number += static_cast<char>(s[j++]);
    if (j < n && s[j] == u'.') {
        real = true;
        number += '.';
        for (j++; j < n && isDigit(s[j]); j++) number += static_cast<char>(s[j]);
    }
    if (j < n && (s[j] == u'e' || s[j] == u'E' || s[j] == u'd' || s[j] == u'D')) {
        real = true;
        // A "d" is written as "e", the only decimal exponent mark strtod knows: "1d3" gives 1000,
        // as a double.
        number += 'e';
        for (j++; j < n && (isDigit(s[j]) || s[j] == u'+' || s[j] == u'-'); j++) number += static_cast<char>(s[j]);
    }
    // strtod uses as much as makes a number and ignores the rest: "2e" gives 2 and a lone minus
    // gives 0.
    double d = std::strtod(number.c_str(), nullptr);
    // "42" becomes an integer, "42.0" stays a double because of its point, and "3000000000"
    // becomes a double because it is out of range.
    if (!real && d >= -2147483646.0 && d <= 2147483646.0 && d == std::trunc(d))
        value.forceInt(static_cast<int32_t>(d));
    else
        value.forceDouble(d);
}
