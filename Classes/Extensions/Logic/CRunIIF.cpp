/*
 * Evaluates inline choices: expression reads its parameters one after the other, decides between
 * two values and returns the chosen one in the result type. Comparisons go through the Compare
 * functions, which turn the operands into an ordering and let outcome interpret the operator
 * string. The result of a comparison is also kept in Last, which expression 15 reads back.
 */
#include "CRunIIF.h"

#include <compare>

#include "CExtension.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"

namespace {

// The operator's outcome from the ordering of a against b.
bool outcome(std::u16string_view op, std::strong_ordering order) {
    char16_t first = op.empty() ? u'=' : op[0];
    char16_t second = op.size() > 1 ? op[1] : u'\0';
    switch (first) {
        case u'!':
            return order != 0;
        case u'>':
            return second == u'=' ? order >= 0 : order > 0;
        case u'<':
            if (second == u'=') return order <= 0;
            if (second == u'>') return order != 0;
            return order < 0;
        // Anything not recognised above, an empty operator included, tests equality.
        default:
            return order == 0;
    }
}

// Doubles that are not ordered (a NaN) differ and are neither greater nor lower.
bool outcome(std::u16string_view op, std::partial_ordering order) {
    if (order == std::partial_ordering::unordered) {
        char16_t first = op.empty() ? u'=' : op[0];
        char16_t second = op.size() > 1 ? op[1] : u'\0';
        return first == u'!' || (first == u'<' && second == u'>');
    }
    // Once the unordered case is gone, the three remaining orderings map onto the integer version,
    // so the operators are interpreted in one place. 0.0 and -0.0 count as equal.
    return outcome(op, order < 0 ? std::strong_ordering::less
                                 : order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

enum class Type { integer, string, real };

// The value read from a parameter, kept as the type asks.
struct Read {
    int32_t i = 0;
    double d = 0;
    std::u16string s;
};

// Each call takes the next parameter, so callers must call it in the order the parameters are
// written.
Read read(CExtension* ho, Type type) {
    Read r;
    CValue* v = ho->getExpParam();
    if (v == nullptr) return r;
    switch (type) {
        case Type::integer: r.i = v->getInt(); break;
        case Type::real: r.d = v->getDouble(); break;
        case Type::string: r.s = v->getType() == CValue::TYPE_STRING ? v->getString() : std::u16string(); break;
    }
    return r;
}

}  // namespace

// The operand type selects the overload of outcome: integers and strings give a strong ordering,
// doubles a partial one that can be unordered.
bool CRunIIF::CompareInts(std::u16string_view op, int32_t a, int32_t b) { return outcome(op, a <=> b); }
bool CRunIIF::CompareFloats(std::u16string_view op, double a, double b) { return outcome(op, a <=> b); }
bool CRunIIF::CompareStrings(std::u16string_view op, std::u16string_view a, std::u16string_view b) {
    return outcome(op, a <=> b);
}

bool CRunIIF::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    Last = 0;
    return false;
}

CValue* CRunIIF::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr || num < 0 || num > 15) return nullptr;
    if (num == 15) return rh->getTempValue(Last != 0 ? 1 : 0);
    // The compared type of expressions 0 to 8 and 12 to 14, from their number; the result type.
    static constexpr Type compared[] = {Type::integer, Type::string, Type::real};
    static constexpr Type results[] = {Type::integer, Type::string, Type::real};
    bool choice;
    Type result = Type::integer;
    Read yes, no;
    if (num >= 9 && num <= 11) {
        result = results[num - 9];
        choice = read(ho, Type::integer).i != 0;
        // Both values are read although one is returned, as the second can only be reached past
        // the first.
        yes = read(ho, result);
        no = read(ho, result);
    } else {
        // For 0 to 8 the remainder by 3 gives the compared type and the quotient the result type:
        // 5 compares reals (5 % 3 = 2) and returns a string (5 / 3 = 1).
        Type type = num <= 8 ? compared[num % 3] : compared[num - 12];
        Read a = read(ho, type);
        std::u16string op = read(ho, Type::string).s;
        Read b = read(ho, type);
        switch (type) {
            case Type::integer: choice = CompareInts(op, a.i, b.i); break;
            case Type::real: choice = CompareFloats(op, a.d, b.d); break;
            default: choice = CompareStrings(op, a.s, b.s); break;
        }
        Last = choice ? 1 : 0;
        // These three return the outcome itself and take no pair of values to choose from.
        if (num >= 12) return rh->getTempValue(choice ? 1 : 0);
        result = results[num / 3];
        yes = read(ho, result);
        no = read(ho, result);
    }
    const Read& r = choice ? yes : no;
    switch (result) {
        case Type::integer: return rh->getTempValue(r.i);
        case Type::real: return rh->getTempDouble(r.d);
        default: return rh->getTempString(r.s);
    }
}

void CRunIIF::dumpFields(DumpSink& sink) { sink.boolean("last", Last != 0); }
