/*
 * Turns the JSON description of a frame's events into the bytes of an event program. Control goes
 * down from the frame to its events, their conditions and actions, the parameters of these, and
 * the token lists of expressions, which a recursive reader checks and writes in a single pass. A
 * level that finds a mistake puts a message in the shared error string and returns false, and the
 * levels above pass that on, the top one adding the event's number. The frame receives its bytes
 * once the whole list has been read, so a failure leaves its events as they were.
 */
#include "PackerEvents.h"

#include <algorithm>
#include <array>
#include <climits>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "CRunApp.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

namespace {

using namespace packer;

// ---------------------------------------------------------------------------------------------
// Event programs

constexpr int SYSTEM = -1;              // the system object's type
constexpr int SOUND = -2;               // the sound object's type
constexpr int CREATE_OBJECTS = -5;      // the create-objects object's type
constexpr int PLAYERS = -7;             // the players object's type
constexpr int PARAM_SAMPLE = 6;
constexpr int EVERY_TICK = 0x20;        // condition flag: the head is evaluated every tick
// Conditions with these numbers separate the branches of an event; readEvent checks where they
// stand.
constexpr int OR_PLAIN = -24, OR_LOGICAL = -25;
// Bounds the recursion of ExpressionReader, so that a deeply nested description ends in an error
// message and not in an exhausted stack.
constexpr int MAX_NESTING = 64;         // parentheses, function arguments and negations in one expression
constexpr int MAX_RECORD = 0x7FFF;      // sizes are written as s16
// The codes 22, 45 and 52 take a token list and an optional comparison, while 50 takes a plain
// number.
constexpr int PARAM_EXPRESSION = 22, PARAM_STRING_EXPRESSION = 45, PARAM_GLOBAL_NUMBER = 50,
              PARAM_GLOBAL_EXPRESSION = 52;
// Condition counts of object types -7 to 9, as the dispatch tables of these types hold them.
constexpr std::array<int, 17> CONDITION_COUNTS = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};

constexpr int KEYBOARD = -6;           // the keyboard-and-mouse object's type
// objectOperand uses this bound to decide whether an object may have expressions of its own.
constexpr int EXTENSION_TYPES = 32;     // object types of the extension objects from here

// The expressions common to the objects, by name: their numbers and arguments.
struct CommonExpression {
    const char* name;
    // The argument count tells ExpressionReader how many sub-expressions must follow the token;
    // with 0 no closing parenthesis is expected either.
    int number, arguments;
};
// Numbers 16 and 19 are absent because objectOperand writes them with a fixed index inside the
// token. The entries 30 and 31 take their index as an argument instead, so it can be computed.
constexpr CommonExpression COMMON_EXPRESSIONS[] = {
    {"y", 1, 0},          {"animationFrame", 2, 0}, {"speed", 3, 0},        {"acceleration", 4, 0},
    {"deceleration", 5, 0}, {"direction", 6, 0},    {"left", 7, 0},         {"right", 8, 0},
    {"top", 9, 0},        {"bottom", 10, 0},        {"x", 11, 0},           {"fixedValue", 12, 0},
    {"flag", 13, 1},      {"animation", 14, 0},     {"count", 15, 0},       {"semiTransparency", 17, 0},
    {"movement", 18, 0},  {"fontName", 20, 0},      {"fontSize", 21, 0},    {"textColour", 22, 0},
    {"layer", 23, 0},     {"gravity", 24, 0},       {"actionX", 25, 0},     {"actionY", 26, 0},
    {"alpha", 27, 0},     {"colourCoefficient", 28, 0}, {"alterableValueOf", 30, 1}, {"alterableStringOf", 31, 1},
};

// Arguments of the system functions by number; -1: no such function, -2: write it another way.
int functionArguments(int number) {
    // The exceptions must be sorted out before the ranges below, which would otherwise claim some
    // of them: 3 lies in 1 to 18 yet is refused, and 47 lies in 43 to 52 yet takes no argument.
    switch (number) {
        case 6: case 7: case 8: case 9: case 25: case 26: case 27: case 47: case 60: case 61: return 0;
        case 19: case 20: case 40: case 41: case 59: return 2;
        case 21: case 42: case 53: case 54: return 3;
        case -1: case 0: case 3: case 23: case 24: case 50: return -2;
        default: break;
    }
    // What falls outside these ranges and the cases above, such as 36 to 39 or 55 to 58, is
    // reported as unknown.
    if ((number >= 1 && number <= 18) || number == 22 || (number >= 28 && number <= 35) || (number >= 43 && number <= 52))
        return 1;
    return -1;
}

// Reads a flat token list into the writer, checking that it is one expression: operands separated
// by binary operators, "-" before an operand negating it, "(" ... ")" around a sub-expression, and a
// function that takes arguments followed by them, separated by ",", and closed by ")".
class ExpressionReader {
public:
    // Keeps references to its four arguments, so they must outlive the reader. Reading starts at
    // the first token, which makes one reader good for one list.
    ExpressionReader(const json& tokens, const ExtensionUse& use, ExpressionWriter& out, std::string& error)
        : tokens_(tokens), use_(use), out_(out), error_(error) {}

    // The grammar functions stop at the first token they cannot use, so a leftover token means the
    // list is more than one expression: in [1, 2] the 2 is reported. On failure the writer may
    // already hold part of the expression and must be dropped.
    bool read() {
        if (!tokens_.is_array() || tokens_.empty()) return error_ = "an expression is a non-empty array of tokens", false;
        if (!expression(0)) return false;
        if (at_ < tokens_.size()) return fail("unexpected " + tokens_[at_].dump());
        return true;
    }

private:
    // Returns false so that callers can report and leave in one statement. The quoted list is cut
    // to 77 bytes and three dots when it is longer than 80.
    bool fail(const std::string& what) {
        std::string text = tokens_.dump();
        if (text.size() > 80) text = text.substr(0, 77) + "...";
        return error_ = "expression " + text + ": " + what, false;
    }
    // Null marks the end of the list, which isWord and operand both test before looking at a
    // token.
    const json* peek() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
    bool isWord(const char* word) const {
        const json* t = peek();
        return t != nullptr && t->is_string() && t->get<std::string>() == word;
    }
    // Writes the operator and steps past it, or leaves the position alone when the next token is
    // something else. Tokens are written in the order given, with no regrouping by precedence.
    bool binaryOperator() {
        // The words are matched exactly, and each is paired with the writer method that emits its
        // token.
        static const std::pair<const char*, ExpressionWriter& (ExpressionWriter::*)()> operators[] = {
            {"+", &ExpressionWriter::add},       {"-", &ExpressionWriter::sub},    {"*", &ExpressionWriter::mul},
            {"/", &ExpressionWriter::div},       {"mod", &ExpressionWriter::mod},  {"^", &ExpressionWriter::pow},
            {"and", &ExpressionWriter::andLog},  {"or", &ExpressionWriter::orLog}, {"xor", &ExpressionWriter::xorLog},
        };
        for (const auto& [word, write] : operators)
            if (isWord(word)) {
                (out_.*write)();
                at_++;
                return true;
            }
        return false;
    }
    // An operand, then pairs of operator and operand. The loop ends without error at a ")" or a
    // ",", since neither is an operator, and leaves it for the caller that opened the parenthesis
    // or the argument list.
    bool expression(int depth) {
        if (!operand(depth)) return false;
        while (binaryOperator())
            if (!operand(depth)) return false;
        return true;
    }
    // The name passed in appears in the message, so the author learns which parenthesis or
    // argument list was left open.
    bool closing(const char* what) {
        if (!isWord(")")) return fail(std::string(what) + " is not closed by \")\"");
        out_.close();
        at_++;
        return true;
    }
    // Reads one operand together with what belongs to it: the rest of a parenthesis, the arguments
    // of a function or the operand behind a minus. Depth 0 is the outermost level and 64 the last
    // one accepted.
    bool operand(int depth) {
        if (depth > MAX_NESTING) return fail("nests deeper than " + std::to_string(MAX_NESTING));
        const json* t = peek();
        if (t == nullptr) return fail("ends where an operand is expected");
        // The token is consumed before its kind is known, so the branches below work from t and
        // find the position already on what follows.
        at_++;
        if (t->is_number_integer()) {
            long long v = t->get<long long>();
            // JSON numbers above the signed 64-bit range are held unsigned and would turn negative
            // when read as long long: 18446744073709551615 would pass as -1. They are therefore
            // compared in their own type.
            if (t->is_number_unsigned() ? t->get<unsigned long long>() > INT32_MAX : v < INT32_MIN || v > INT32_MAX)
                return fail("integer " + t->dump() + " does not fit 32 bits");
            out_.integer(static_cast<int32_t>(v));
            return true;
        }
        // Integers have been dealt with above, so what arrives here is a floating-point number,
        // and 2.0 is written as a real.
        if (t->is_number()) {
            out_.real(t->get<double>());
            return true;
        }
        // Text is wrapped in an object because a bare JSON string stands for an operator or a
        // parenthesis.
        if (t->is_object() && t->size() == 1 && t->contains("string") && (*t)["string"].is_string()) {
            std::u16string text = utf8ToText((*t)["string"].get<std::string>());
            // An expression that is not Unicode stores its text in 8 bits, so a character without
            // a place there is refused before anything is written.
            if (!out_.unicode && !encodeWindows1252(text))
                return fail("string " + (*t)["string"].dump() + " holds a character that Windows-1252 lacks");
            out_.string(text);
            return true;
        }
        if (t->is_object() && t->size() == 1 && t->contains("function") && (*t)["function"].is_number_integer()) {
            long long number = 0;
            // A number outside -3 to 61 counts as unknown without being narrowed to int.
            int n = !wholeIn((*t)["function"], -3, 61, number) ? -1 : functionArguments(static_cast<int>(number));
            if (n == -2) return fail("function " + std::to_string(number) + " is written as a constant, \"(\" or a numbered global's function 2 or 49");
            if (n < 0) return fail("no system function " + (*t)["function"].dump());
            // The function token itself opens the argument list, so the description has no "("
            // after it: function 19 on 1 and 2 is the function object, 1, ",", 2, ")".
            out_.function(SYSTEM, static_cast<int>(number));
            return arguments("function " + std::to_string(number), n, depth);
        }
        // These three are recognised by one field alone, and the methods called then check the
        // remaining fields, which gives a more exact message than the general one at the end.
        if (t->is_object() && t->contains("players")) return playersOperand(*t);
        if (t->is_object() && t->contains("pointer")) return pointerOperand(*t);
        if (t->is_object() && t->contains("object")) return objectOperand(*t, depth);
        if (t->is_object() && t->size() == 1 && t->contains("objects") && (*t)["objects"] == 0) {
            out_.function(CREATE_OBJECTS, 0);
            return true;
        }
        if (t->is_string() && t->get<std::string>() == "-") {
            // Negation uses the same token as subtraction; its place before an operand tells the
            // two apart. Going one level deeper also bounds a long row of minus signs.
            out_.sub();
            return operand(depth + 1);
        }
        if (t->is_string() && t->get<std::string>() == "(") {
            out_.open();
            return expression(depth + 1) && closing("\"(\"");
        }
        return fail("unexpected " + t->dump() + " where an operand is expected");
    }

    // The n arguments of a function or an object's expression, separated by "," and closed by ")".
    bool arguments(const std::string& what, int n, int depth) {
        // An argument is a whole expression, so it may hold operators and further functions. The
        // separator is checked before the second and later ones, and a surplus argument shows up
        // as a missing ")".
        for (int a = 0; a < n; a++) {
            if (a > 0) {
                if (!isWord(",")) return fail(what + " takes " + std::to_string(n) + " arguments");
                out_.separator();
                at_++;
            }
            if (!expression(depth + 1)) return false;
        }
        // Without arguments nothing is closed, because no list was opened.
        return n == 0 || closing((what + "'s argument list").c_str());
    }

    // The pointer's position, the keyboard-and-mouse object's expressions: {"pointer": "x" or "y"}.
    bool pointerOperand(const json& t) {
        // The field is known to be there from the check in operand; the size test refuses
        // additional fields.
        if (t.size() != 1 || (t["pointer"] != "x" && t["pointer"] != "y"))
            return fail("a pointer expression is {\"pointer\": \"x\"} or {\"pointer\": \"y\"}");
        out_.function(KEYBOARD, t["pointer"] == "x" ? 0 : 1);
        return true;
    }

    // An object's expression, on the current object of its type: {"object": HANDLE, ...} with
    // "common": the name of one common to the objects, "alterableValue": 0 to 25 or
    // "alterableString": 0 to 9, or, of an extension object, "expression": its own number (from
    // 0) and "arguments": how many follow it.
    bool objectOperand(const json& t, int depth) {
        long long oi = -1;
        // A handle out of range gets the same answer as one that typeOf does not know, a negative
        // type, so both end in the message below.
        int type = wholeIn(t["object"], 0, 0x7FFF, oi) ? use_.typeOf(static_cast<int>(oi)) : -1;
        if (type < 0) return fail("object " + t["object"].dump() + " is not an object that events name");
        std::string what = "the expression of object " + std::to_string(oi);
        // Refuses fields outside the given list, so that a misspelt name is reported instead of
        // being ignored. It also keeps two forms from being mixed, as "common" beside
        // "alterableValue".
        auto only = [&](std::initializer_list<const char*> keys) {
            for (const auto& item : t.items())
                if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; }) == keys.end())
                    return fail("unknown field " + item.key() + " of " + what), false;
            return true;
        };
        long long n = 0;
        if (t.contains("expression")) {
            if (!only({"object", "expression", "arguments"})) return false;
            if (type < EXTENSION_TYPES) return fail(what + ": only an extension object has expressions of its own");
            long long arguments = 0;
            // An extension's numbers are moved up by 80 when written, so the limit of 32687 keeps
            // the result within 32767.
            if (!wholeIn(t["expression"], 0, 0x7FFF - 80, n)) return fail(what + ": an extension's own expressions go from 0 to " + std::to_string(0x7FFF - 80));
            if (t.contains("arguments") && !wholeIn(t["arguments"], 0, 16, arguments)) return fail(what + ": arguments go from 0 to 16");
            // Expression 0 of the extension is written as 80 and expression 3 as 83. The argument
            // count comes from the description, as nothing here knows the extension's own list.
            out_.object(type, 80 + static_cast<int>(n), static_cast<int>(oi));
            // The local count hides the method of the same name, hence the explicit this.
            return this->arguments("extension expression " + std::to_string(n), static_cast<int>(arguments), depth);
        }
        // The tuples hold the field, the expression's number and the highest index. The index goes
        // into the token itself, so no argument follows: alterableValue 3 writes expression 16
        // with the number 3.
        for (const auto& [key, number, last] : {std::tuple{"alterableValue", 16, 25}, std::tuple{"alterableString", 19, 9}}) {
            if (!t.contains(key)) continue;
            if (!only({"object", key})) return false;
            if (!wholeIn(t[key], 0, last, n)) return fail(what + ": " + key + " goes from 0 to " + std::to_string(last));
            out_.objectNumbered(type, number, static_cast<int>(oi), static_cast<int>(n));
            return true;
        }
        if (!t.contains("common") || !only({"object", "common"}))
            return fail(what + " is {\"object\", \"common\"}, {\"object\", \"alterableValue\"}, {\"object\", \"alterableString\"} or an extension's {\"object\", \"expression\", \"arguments\"}");
        const CommonExpression* e = nullptr;
        // A "common" value that is not a string matches no name and ends in the error below.
        for (const CommonExpression& c : COMMON_EXPRESSIONS)
            if (t["common"] == c.name) e = &c;
        if (e == nullptr) return fail("no common expression " + t["common"].dump());
        out_.object(type, e->number, static_cast<int>(oi));
        return this->arguments(std::string("common expression ") + e->name, e->arguments, depth);
    }

    // A player's score (0), lives (1) or name (4): {"players": n, "player": 1 to 4}.
    bool playersOperand(const json& t) {
        long long n = -1, player = 0;
        // The order of the tests matters: "player" is looked up after its presence has been
        // confirmed. The numbers 2 and 3 lie within the range but are refused separately.
        if (t.size() != 2 || !wholeIn(t["players"], 0, 4, n) || (n == 2 || n == 3) || !t.contains("player") ||
            !wholeIn(t["player"], 1, 4, player))
            return fail("a players expression is {\"players\": 0, 1 or 4, \"player\": 1 to 4}");
        // The player is stored counting from 0 as a 16-bit value after the token, so player 1 is
        // written as 0.
        out_.function(PLAYERS, static_cast<int>(n), DataWriter().i16(static_cast<int>(player - 1)).bytes);
        return true;
    }

    const json& tokens_;
    const ExtensionUse& use_;
    ExpressionWriter& out_;
    std::string& error_;
    // Index of the next unread token. It moves forward only, so the reader does not go back over a
    // token.
    size_t at_ = 0;
};

// Gives the operator's place in the list as its code, so ">=" is 4. A missing comparison means
// "=", code 0, and -1 reports an unknown one.
int comparisonCode(const json& p, std::string& error) {
    if (!p.contains("comparison")) return 0;
    static const char* const codes[] = {"=", "<>", "<=", "<", ">=", ">"};
    for (int c = 0; c < 6; c++)
        if (p["comparison"] == codes[c]) return c;
    return error = "comparison is one of \"=\", \"<>\", \"<=\", \"<\", \">=\", \">\"", -1;
}

// A sound parameter: the sound's handle and its flags (0x1 uninterruptible, 0x4 the long-sound
// player, 0x8 OpenAL).
bool readSoundParam(const json& p, EventParam& out, std::string& error) {
    // Extra fields are refused first; the "sound" field itself is known to exist, as readParam
    // comes here because of it.
    for (const auto& [key, value] : p.items())
        if (key != "sound" && key != "flags") return error = "a sound parameter is {\"sound\", \"flags\"}", false;
    long long handle = 0, flags = 0;
    if (!wholeIn(p["sound"], 0, 0x7FFF, handle)) return error = "sound handles go from 0 to 32767", false;
    if (p.contains("flags") && !wholeIn(p["flags"], 0, 0xFFFF, flags)) return error = "sound flags go from 0 to 65535", false;
    out = eventparam::sound(static_cast<int>(handle), static_cast<int>(flags), PARAM_SAMPLE);
    return true;
}

// Shared by the messages of readParam, so a new kind of parameter has to be named here as well as
// handled there.
constexpr const char* PARAMETER_KINDS =
    "a parameter is one of time, every, global, sound, click, zone, keyMask, colour, position, shoot, create, object, alterableValue, "
    "border, animation, newDirection, fileName, fileName8, extensionData, expression, stringExpression or globalExpression";

// The code of an extension-data parameter: one the event engine gives no meaning of its own, read
// by the extensions' parameter readers whatever its code.
constexpr int PARAM_EXTENSION_DATA = 55;

// The parameters that extension conditions and actions read: a file name in the application's
// encoding (code 40) or in Windows-1252 (code 63), the extension's own bytes in hexadecimal, an
// animation number (code 10) and a direction (code 29). False with the error when `p` is one of
// them and cannot be written; `handled` tells whether it was one.
bool readExtensionParam(const json& p, bool unicode, EventParam& out, bool& handled, std::string& error) {
    // Set before the checks, so a parameter of one of these kinds that fails still counts as
    // handled; it is cleared at the end when no kind matched. The caller looks at the returned
    // value first and then at this flag.
    handled = true;
    long long n = 0;
    if (p.contains("fileName") || p.contains("fileName8")) {
        bool eightBit = p.contains("fileName8");
        const json& v = p[eightBit ? "fileName8" : "fileName"];
        if (p.size() != 1 || !v.is_string()) return error = "a file name parameter is {\"fileName\": TEXT} or {\"fileName8\": TEXT}", false;
        std::u16string name = utf8ToText(v.get<std::string>());
        if (name.size() > 4000) return error = "a file name has at most 4000 characters", false;
        // The 8-bit form needs text that fits Windows-1252 whatever the application, and the
        // ordinary form needs it when the application is not Unicode.
        if ((eightBit || !unicode) && !encodeWindows1252(name))
            return error = "the 8-bit file name " + v.dump() + " holds a character that Windows-1252 lacks", false;
        out = eightBit ? eventparam::filename8(name) : eventparam::filename(name, unicode);
        return true;
    }
    if (p.contains("extensionData")) {
        std::vector<uint8_t> bytes;
        // A parameter that combines this field with another one is refused here by its size,
        // before the bytes are decoded.
        if (p.size() != 1 || !readHexBytes(p["extensionData"], bytes))
            return error = "extensionData is a string of hexadecimal byte pairs", false;
        // The length before the bytes counts itself and the 4 bytes after it, in 16 bits.
        if (bytes.size() > 4000) return error = "extensionData holds at most 4000 bytes", false;
        out = eventparam::extensionData(PARAM_EXTENSION_DATA, bytes);
        return true;
    }
    if (p.contains("animation")) {
        if (p.size() != 1 || !wholeIn(p["animation"], 0, 0x7FFF, n)) return error = "animation is an animation number from 0 to 32767", false;
        out = eventparam::animation(static_cast<int>(n));
        return true;
    }
    if (p.contains("newDirection")) {
        if (p.size() != 1 || !wholeIn(p["newDirection"], 0, 31, n)) return error = "newDirection is a direction from 0 to 31", false;
        out = eventparam::newDirection(static_cast<int>(n));
        return true;
    }
    handled = false;
    return true;
}

// A position {"position": {...}}, or a creation {"create": {..., "object": handle}}: "parent" (an
// object handle; left out, a place in the frame), "x", "y", "flags" (1 along the parent's direction,
// 2 from its action point, 4 its direction, 8 no direction), "distance" and "angle" (with flag 1),
// "directions" (a mask of the 32 directions, bit n for direction n) and "layer" (from 1).
bool readPositionParam(const json& p, EventParam& out, std::string& error) {
    // Both forms share their fields and checks. The creation adds the object to create and is
    // written as a different parameter at the end.
    bool create = p.contains("create");
    const json& d = create ? p["create"] : p["position"];
    if (p.size() != 1 || !d.is_object()) return error = "a position parameter is {\"position\": {...}} or {\"create\": {...}}", false;
    static const char* const fields[] = {"parent", "x", "y", "flags", "distance", "angle", "directions", "layer", "object"};
    for (const auto& item : d.items()) {
        const std::string& key = item.key();
        // The field "object" is in the common list, so a plain position has to refuse it
        // separately.
        if (std::find_if(std::begin(fields), std::end(fields), [&](const char* f) { return key == f; }) == std::end(fields) ||
            (key == "object" && !create))
            return error = "unknown field " + key + " of a position", false;
    }
    // These values stand when a field is left out: no parent, the point 0,0, no flags, direction 0
    // alone in the mask and the first layer.
    long long parent = -1, x = 0, y = 0, flags = 0, distance = 0, angle = 0, directions = 1, layer = 1, object = 0;
    // An absent field passes and keeps its default, while a present one must be a whole number in
    // range. The chain below therefore stops at the first field that is wrong, with that field's
    // message.
    auto field = [&](const char* name, long long min, long long max, long long& v, const std::string& range) {
        if (!d.contains(name)) return true;
        if (!wholeIn(d[name], min, max, v)) return error = std::string(name) + " " + range, false;
        return true;
    };
    if (!field("parent", 0, 0x7FFF, parent, "is an object handle from 0 to 32767") ||
        !field("x", INT16_MIN, INT16_MAX, x, "is a 16-bit coordinate") || !field("y", INT16_MIN, INT16_MAX, y, "is a 16-bit coordinate") ||
        !field("flags", 0, 15, flags, "go from 0 to 15") || !field("distance", INT16_MIN, INT16_MAX, distance, "is a 16-bit distance") ||
        !field("angle", 0, 31, angle, "is a direction from 0 to 31") ||
        !field("directions", 0, UINT32_MAX, directions, "is a mask of 32 bits") ||
        !field("layer", 1, 0x7FFF, layer, "is a layer number from 1"))
        return false;
    // Unlike the other fields, the object has no default, since a creation without it would have
    // nothing to create.
    if (create && (!d.contains("object") || !wholeIn(d["object"], 0, 0x7FFF, object)))
        return error = "a creation needs the handle of its object, from 0 to 32767", false;
    EventPosition pos;
    pos.parentOi = static_cast<int>(parent);
    pos.flags = static_cast<int>(flags);
    pos.x = static_cast<int>(x), pos.y = static_cast<int>(y);
    pos.slope = static_cast<int>(distance), pos.angle = static_cast<int>(angle);
    // Going through the unsigned type keeps the bit pattern when direction 31 is set: 0x80000000
    // is stored with the same bits as a negative number.
    pos.dirMask = static_cast<int32_t>(static_cast<uint32_t>(directions));
    // Layers count from 1 in the description and from 0 in the record, so layer 1 is stored as 0.
    pos.layer = static_cast<int>(layer - 1);
    // Linking reads the parent's type for qualifiers only, which descriptions do not name.
    out = create ? eventparam::create(pos, static_cast<int>(object)) : eventparam::position(pos);
    return true;
}

// A shot: {"object" (the active shot), "speed" (0 to 100), "x", "y"}, made at the offset from the
// shooter's hot spot.
bool readShootParam(const json& p, int shooter, EventParam& out, std::string& error) {
    if (!p.is_object() || !p.contains("object")) return error = "a shot is {\"object\", \"speed\", \"x\", \"y\"}", false;
    // A shot without a speed gets 50, and one without an offset starts at the shooter's hot spot.
    long long oi = 0, speed = 50, x = 0, y = 0;
    for (const auto& [key, value] : p.items())
        if (key != "object" && key != "speed" && key != "x" && key != "y") return error = "unknown field " + key + " of a shot", false;
    if (!wholeIn(p["object"], 0, 0x7FFF, oi) || (p.contains("speed") && !wholeIn(p["speed"], 0, 100, speed)) ||
        (p.contains("x") && !wholeIn(p["x"], -32768, 32767, x)) || (p.contains("y") && !wholeIn(p["y"], -32768, 32767, y)))
        return error = "a shot's object is a handle, its speed goes from 0 to 100 and its x and y from -32768 to 32767", false;
    EventPosition pos;
    // The caller passes a negative shooter for records that do not belong to an active.
    if (shooter < 0) return error = "only an active's action shoots", false;
    // The shooter is the parent of the position, so the offset is taken from it and need not be
    // named in the description.
    pos.parentOi = shooter;
    pos.parentType = gvdwriter::objtype::active;
    pos.flags = 4;  // in the shooter's direction
    pos.x = static_cast<int>(x);
    pos.y = static_cast<int>(y);
    out = eventparam::shoot(pos, -1, static_cast<int>(oi), static_cast<int>(speed));
    return true;
}

// Finds the kind of the parameter by the field it contains and hands it to the matching eventparam
// function. Kinds that allow more than one field are tested first, as the later part insists on a
// single one. The owner is the handle of the active whose record this is, or -1, and matters to
// shots alone.
bool readParam(const json& p, bool unicode, const ExtensionUse& use, int owner, EventParam& out, std::string& error) {
    if (!p.is_object() || p.size() == 0) return error = "each parameter must be a JSON object", false;
    static const std::pair<const char*, int> expressions[] = {
        {"expression", PARAM_EXPRESSION},
        {"stringExpression", PARAM_STRING_EXPRESSION},
        {"globalExpression", PARAM_GLOBAL_EXPRESSION}};
    for (const auto& [key, code] : expressions) {
        if (!p.contains(key)) continue;
        // The exact count refuses two expression kinds in one parameter as well as unknown fields:
        // with a comparison there must be two fields, without one a single field.
        if (p.size() != (p.contains("comparison") ? 2u : 1u)) return error = std::string(key) + " takes only a comparison beside it", false;
        int comparison = comparisonCode(p, error);
        if (comparison < 0) return false;
        // The writer is local, so what a failed read has already put into it is dropped with it.
        ExpressionWriter exp(unicode);
        if (!ExpressionReader(p[key], use, exp, error).read()) return false;
        out = eventparam::expression(code, comparison, exp);
        return true;
    }
    bool handled = false;
    // The result is tested before the flag because a false result means an error in a parameter
    // that was recognised.
    if (!readExtensionParam(p, unicode, out, handled, error)) return false;
    if (handled) return true;
    long long n = 0;
    if (p.contains("sound")) return readSoundParam(p, out, error);
    if (p.contains("position") || p.contains("create")) return readPositionParam(p, out, error);
    if (p.contains("shoot")) return readShootParam(p["shoot"], owner, out, error);
    if (p.contains("keyMask")) {
        if (p.size() != 1 || !wholeIn(p["keyMask"], 0, 255, n)) return error = "keyMask is a set of input bits from 0 to 255", false;
        out = eventparam::keyMask(static_cast<int>(n));
        return true;
    }
    // A parameter of one of these kinds holds that field alone.
    static const char* const single[] = {"object", "alterableValue", "border", "every", "click", "zone", "colour", "time", "global"};
    // Unknown names are reported before the number of fields is checked, so a typing mistake is
    // named in the message; two known kinds together get the general list instead.
    for (const auto& item : p.items())
        if (std::none_of(std::begin(single), std::end(single), [&](const char* k) { return item.key() == k; }))
            return error = "unknown field " + item.key() + " of a parameter (" + PARAMETER_KINDS + ")", false;
    if (p.size() != 1) return error = PARAMETER_KINDS, false;
    if (p.contains("object")) {
        if (!wholeIn(p["object"], 0, 0x7FFF, n)) return error = "an object parameter is an object handle", false;
        out = eventparam::object(static_cast<int>(n), gvdwriter::objtype::active);
        return true;
    }
    if (p.contains("alterableValue")) {
        if (!wholeIn(p["alterableValue"], 0, 25, n)) return error = "alterable values go from 0 to 25", false;
        out = eventparam::valueNumber(static_cast<int>(n));
        return true;
    }
    if (p.contains("border")) {
        // At least one side must be set, so 0 is refused; left and right together are 3.
        if (!wholeIn(p["border"], 1, 15, n)) return error = "border is a mask from 1 to 15 (1 left, 2 right, 4 top, 8 bottom)", false;
        out = eventparam::border(static_cast<int>(n));
        return true;
    }
    if (p.contains("every")) {
        // A period of 0 is refused, while a "time" parameter accepts it.
        if (!wholeIn(p["every"], 1, INT32_MAX, n)) return error = "every is a period of milliseconds from 1", false;
        out = eventparam::every(static_cast<int32_t>(n));
        return true;
    }
    if (p.contains("click")) {
        if (p["click"] != "single" && p["click"] != "double") return error = "click is \"single\" or \"double\"", false;
        // A double click is marked by the bit 0x100, and a single click leaves the value 0.
        out = eventparam::click(p["click"] == "double" ? 0x100 : 0);
        return true;
    }
    if (p.contains("zone")) {
        const json& z = p["zone"];
        std::array<long long, 4> v{};
        bool ok = z.is_array() && z.size() == 4;
        // The loop stops at the first element that is not a whole number in range, and does not
        // start when the array is not four long, so no missing element is read.
        for (size_t i = 0; ok && i < 4; i++) ok = wholeIn(z[i], -32768, 32767, v[i]);
        if (!ok) return error = "a zone is [left, top, right, bottom], from -32768 to 32767", false;
        out = eventparam::zone(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
        return true;
    }
    if (p.contains("colour")) {
        uint32_t rgb = 0;
        // The bytes for red and blue change places while green stays: 0xFF8000 is stored as
        // 0x0080FF.
        if (!readColour(p, "colour", rgb, error)) return false;
        // Stored with blue in the high byte.
        out = eventparam::colour(static_cast<int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
        return true;
    }
    if (p.contains("time")) {
        if (!wholeIn(p["time"], 0, INT32_MAX, n)) return error = "time is a count of milliseconds from 0", false;
        out = eventparam::time(static_cast<int32_t>(n));
        return true;
    }
    if (p.contains("global")) {
        // Numbered from 1 as the game's author sees them; the parameter holds them from 0.
        if (!wholeIn(p["global"], 1, CRunApp::MAX_GLOBAL_INDEX + 1, n))
            return error = "global numbers go from 1 to " + std::to_string(CRunApp::MAX_GLOBAL_INDEX + 1), false;
        // Global 1 is therefore written as 0, and the highest accepted number as MAX_GLOBAL_INDEX.
        out = eventparam::shortValue(PARAM_GLOBAL_NUMBER, static_cast<int>(n - 1));
        return true;
    }
    return error = PARAMETER_KINDS, false;
}

// Declared ahead because the record readers below end by calling it, and it is defined after them.
bool readParams(const json& r, bool unicode, const ExtensionUse& use, EventRecord& out, std::string& error);

// A record of the create-objects object (conditions -1 to -23 but not -9 and -10, action 0) or of
// the players object (conditions -2 to -6, actions 0 to 7 and 10), whose "player" goes from 1 to 4.
bool readSystemObjectRecord(const json& r, bool condition, bool unicode, const ExtensionUse& use, EventRecord& out, std::string& error) {
    // readRecord comes here for these two names alone, so whatever is not "create" is "players".
    // It has also checked the number, which can be read without another test.
    bool create = r["object"] == "create";
    long long number = r["number"].get<long long>();
    // The ranges have gaps, condition -9 and -10 for creation and action 8 and 9 for players, so a
    // simple limit would let unwritable numbers through.
    bool known = create ? (condition ? number >= -23 && number <= -1 && number != -9 && number != -10 : number == 0)
                        : (condition ? number >= -6 && number <= -2 : (number >= 0 && number <= 7) || number == 10);
    if (!known)
        return error = std::string("no ") + (create ? "create-objects " : "players ") + (condition ? "condition " : "action ") +
                       std::to_string(number) + (create ? " (conditions -1 to -23 but not -9 and -10, action 0)"
                                                        : " (conditions -2 to -6, actions 0 to 7 and 10)"), false;
    long long player = 1;
    if (create && r.contains("player")) return error = "only the players object's records name a player", false;
    if (!create && (!r.contains("player") || !wholeIn(r["player"], 1, 4, player)))
        return error = "a players record needs its player, from 1 to 4", false;
    int type = create ? CREATE_OBJECTS : PLAYERS;
    // A players record carries the player in the place of an object handle, counting from 0:
    // player 4 is stored as 3. The create-objects object has no handle and takes -1.
    int oi = create ? -1 : static_cast<int>(player - 1);
    // The parameter named condition hides the function of that name, so the function is called
    // with the global scope in front.
    out = condition ? ::condition(type, static_cast<int>(number), oi) : action(type, static_cast<int>(number), oi);
    return readParams(r, unicode, use, out, error);
}

// Chooses the record's owner by its "object" field: the names "create" and "players", a whole
// number for an object's handle, another name for a system object, or no field for the system
// object itself. These branches check the number against their own range, build the record and
// then let readParams add the parameters.
bool readRecord(const json& r, bool condition, bool unicode, const ExtensionUse& use, EventRecord& out,
                std::string& error) {
    if (!r.is_object()) return error = "each condition and action must be a JSON object", false;
    for (const auto& [key, value] : r.items())
        if (key != "number" && key != "params" && key != "object" && key != "player")
            return error = "unknown field " + key + (condition ? " of a condition" : " of an action"), false;
    long long number = 0;
    // A number past the signed 64 bits would read as another.
    if (!r.contains("number") || !wholeIn(r["number"], LLONG_MIN, LLONG_MAX, number))
        return error = std::string(condition ? "a condition" : "an action") + " needs its number", false;
    if (r.contains("object") && (r["object"] == "create" || r["object"] == "players"))
        return readSystemObjectRecord(r, condition, unicode, use, out, error);
    // The players object has been dealt with above, so a player given here has no meaning and is
    // refused.
    if (r.contains("player")) return error = "only the players object's records name a player", false;
    if (r.contains("object") && r["object"].is_number_integer()) {
        // An extension object's own condition or action, in the extension's numbers from 0.
        long long oi = r["object"].get<long long>();
        // The range is tested before the conversion to int, so a huge handle cannot wrap round to
        // that of another object.
        int type = oi >= 0 && oi <= 0x7FFF ? use.typeOf(static_cast<int>(oi)) : -1;
        if (type < 0)
            return error = "object " + std::to_string(oi) + " is not an active, a text, a question, a counter or an extension object", false;
        // The conditions and actions common to the objects, and the kind's own from -81 and 80: the
        // active's and the text's actions 80 to 88, the question's conditions -81 to -83 and action 80,
        // the counter's condition -81 and actions 80 to 86.
        struct Kind {
            int type;
            const char* name;
            // A lastCondition of 0 means that the kind has no conditions of its own.
            int lastCondition, lastAction;  // the kind's own: -81 to lastCondition, 80 to lastAction
        };
        static const Kind kinds[] = {{gvdwriter::objtype::active, "active", 0, 88},
                                     {gvdwriter::objtype::text, "text", 0, 88},
                                     {gvdwriter::objtype::question, "question", -83, 80},
                                     {gvdwriter::objtype::counter, "counter", -81, 86}};
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (k.type == type) kind = &k;
        if (kind != nullptr) {
            // For a question, -82 passes because it lies between -81 and -83, and -84 is refused.
            // With a lastCondition of 0 the second test cannot hold, since no number is both at
            // most -81 and at least 0.
            bool known = condition ? (number >= -40 && number <= -1) || (number <= -81 && number >= kind->lastCondition)
                                   : (number >= 0 && number <= 67) || (number >= 80 && number <= kind->lastAction);
            if (!known) {
                std::string own = kind->lastCondition != 0 ? " and -81 to " + std::to_string(kind->lastCondition) : "";
                return error = std::string("no ") + kind->name + (condition ? " condition " : " action ") + std::to_string(number) +
                               " (conditions -1 to -40" + own + ", actions 0 to 67 and 80 to " + std::to_string(kind->lastAction) + ")",
                       false;
            }
            out = condition ? ::condition(type, static_cast<int>(number), static_cast<int>(oi))
                            : action(type, static_cast<int>(number), static_cast<int>(oi));
            return readParams(r, unicode, use, out, error);
        }
        // The built-in kinds with a table entry have returned by now, so the remaining types up to
        // this one are refused, and the higher ones are taken as extensions.
        if (type <= gvdwriter::objtype::subApplication)
            return error = "object " + std::to_string(oi) + " is not an active, a text, a question, a counter or an extension object", false;
        // Conditions are shifted by 81 and actions by 80; the limit of 32686 keeps both within 16
        // bits, the lowest condition being -32767.
        if (number < 0 || number > 0x7FFF - 81)
            return error = "an extension's own numbers go from 0 to " + std::to_string(0x7FFF - 81), false;
        int n = static_cast<int>(number);
        // The extension's number 0 becomes condition -81 or action 80, the first ones after those
        // common to the objects.
        out = condition ? ::condition(type, -(81 + n), static_cast<int>(oi)) : action(type, 80 + n, static_cast<int>(oi));
        return readParams(r, unicode, use, out, error);
    }
    if (r.contains("object")) {
        // The system objects by name: type, last condition, last action.
        struct SystemObject {
            const char* name;
            // The limits are the last numbers allowed, with the condition's written without its
            // sign: 9 for the sound object means -1 to -9, and 0 actions for the timer still
            // allows action 0.
            int type, conditions, actions;
        };
        static const SystemObject objects[] = {
            {"sound", SOUND, 9, 33}, {"frame", -3, 10, 36}, {"timer", -4, 5, 0}, {"keyboard", -6, 12, 1}};
        // Stays null for an unknown name and also for a value that is neither text nor a whole
        // number, such as 1.5.
        const SystemObject* o = nullptr;
        for (const SystemObject& s : objects)
            if (r["object"] == s.name) o = &s;
        if (o == nullptr)
            return error = "object is \"sound\", \"frame\", \"timer\", \"keyboard\", \"players\", \"create\", an active's or an extension object's handle or left out (the system object)", false;
        // Conditions count downwards from -1 and actions upwards from 0, so the two need opposite
        // tests.
        if (condition ? number < -o->conditions || number > -1 : number < 0 || number > o->actions)
            return error = "no " + std::string(o->name) + (condition ? " condition " : " action ") + std::to_string(number) +
                           " (conditions -1 to -" + std::to_string(o->conditions) + ", actions 0 to " +
                           std::to_string(o->actions) + ")", false;
        out = condition ? ::condition(o->type, static_cast<int>(number)) : action(o->type, static_cast<int>(number));
        return readParams(r, unicode, use, out, error);
    }
    // Groups need group parameters, which the packer does not write.
    if (condition && (number < -26 || number > -1 || number == -10 || number == -11 || number == -12))
        return error = "no system condition " + std::to_string(number) + " the packer writes (-1 to -26 but not the group conditions -10 to -12)", false;
    if (!condition && (number < 0 || number > 26 || number == 6 || number == 7))
        return error = "no system action " + std::to_string(number) + " the packer writes (0 to 26 but not the group actions 6 and 7)", false;
    // The OR markers -24 and -25 pass through here as ordinary system conditions; their position
    // is checked later, when the event's whole list is known.
    out = condition ? ::condition(SYSTEM, static_cast<int>(number)) : action(SYSTEM, static_cast<int>(number));
    return readParams(r, unicode, use, out, error);
}

// Adds the parameters in the order given. The record's type and handle must be set before the
// call, because they decide who shoots in a shot parameter.
bool readParams(const json& r, bool unicode, const ExtensionUse& use, EventRecord& out, std::string& error) {
    const json& params = listOf(r, "params");
    if (!params.is_array()) return error = "params must be an array", false;
    for (const json& p : params) {
        EventParam param;
        // The handle is passed on for actives alone, so a shot in another object's record is
        // refused by readShootParam.
        if (!readParam(p, unicode, use, out.type == gvdwriter::objtype::active ? out.oi : -1, param, error)) return false;
        out.params.push_back(std::move(param));
    }
    // Counted after reading, so a mistake in an earlier parameter is reported before the excess.
    if (out.params.size() > 255) return error = "a condition or action has at most 255 parameters", false;
    return true;
}

// One event: its conditions, OR markers between them, and its actions; every branch head is flagged
// every tick when the event is.
bool readEvent(const json& e, bool unicode, const ExtensionUse& use, EventProgramWriter& program, std::string& error) {
    if (!e.is_object()) return error = "each event must be a JSON object", false;
    for (const auto& [key, value] : e.items())
        if (key != "everyTick" && key != "conditions" && key != "actions") return error = "unknown field " + key + " of an event", false;
    bool everyTick = false;
    if (!readBool(e, "everyTick", everyTick, error)) return false;
    EventGroup group;
    // Both lists go through the same checks and the same reader. Neither may be missing or empty,
    // so an event without actions is refused.
    for (const char* list : {"conditions", "actions"}) {
        // The first letter tells the two names apart and selects the number ranges in readRecord
        // and the list that receives the record.
        bool condition = list[0] == 'c';
        if (!e.contains(list) || !e[list].is_array() || e[list].empty() || e[list].size() > 255)
            return error = std::string("an event needs 1 to 255 ") + list, false;
        for (const json& r : e[list]) {
            EventRecord record;
            if (!readRecord(r, condition, unicode, use, record, error)) return false;
            (condition ? group.conditions : group.actions).push_back(std::move(record));
        }
    }
    // True at the start and straight after a marker, where a new branch begins. A second marker in
    // a row therefore finds it true and is refused, as is one at either end of the list.
    bool head = true;
    for (size_t i = 0; i < group.conditions.size(); i++) {
        EventRecord& c = group.conditions[i];
        bool marker = c.number == OR_PLAIN || c.number == OR_LOGICAL;
        if (marker && (head || i + 1 == group.conditions.size()))
            return error = "an OR marker stands between two conditions", false;
        // For the conditions A, OR, B with everyTick, the flag goes to A and B and not to the
        // marker between them.
        if (head && everyTick) c.flags |= EVERY_TICK;
        head = marker;
    }
    // The event is written into a program of its own to learn its size in bytes. The group is
    // moved in for this and moved out again afterwards, which avoids copying its records; the
    // local group is empty by then and must not be used.
    EventProgramWriter single;
    single.groups.push_back(std::move(group));
    if (single.records().size() > MAX_RECORD) return error = "an event is at most 32767 bytes", false;
    program.groups.push_back(std::move(single.groups.back()));
    return true;
}

}  // namespace

bool readEvents(const json& f, const AppDescription& app, const ExtensionUse& use, FrameDescription& frame,
                std::string& error) {
    // The program's header holds the frame's maximum object count (500 unless given; the engine
    // counts fewer than 300 as 300).
    long long maxObjects = 500;
    // The upper limit is that of a signed 16-bit number. An absent value keeps the default, but
    // its presence matters further down.
    if (f.contains("maxObjects") && !wholeIn(f["maxObjects"], 1, INT16_MAX, maxObjects))
        return error = "maxObjects of a frame goes from 1 to 32767", false;
    if (f.contains("events") && !f["events"].is_array()) return error = "events must be an array", false;
    const json& events = listOf(f, "events");
    // With neither events nor a maximum the frame keeps what it has, and no program is written. A
    // maximum alone still produces a program without groups, since the header has to carry it.
    if (events.empty() && !f.contains("maxObjects")) return true;
    EventProgramWriter program(app.unicode);
    program.maxObjects = static_cast<int>(maxObjects);
    std::copy(CONDITION_COUNTS.begin(), CONDITION_COUNTS.end(), program.nConditions.begin());
    // Counts from 1, so that the first event of the list is called event 1 in messages.
    int n = 1;
    for (const json& e : events) {
        // The number goes in front of the message from the levels below; reading stops here, so
        // one mistake is reported at a time.
        if (!readEvent(e, app.unicode, use, program, error)) return error = "event " + std::to_string(n) + ": " + error, false;
        n++;
    }
    // Reached when no event failed, so the bytes describe the complete list.
    frame.events = program.body();
    return true;
}
