// Writes event programs, the frame chunk 0x333D: the header with its counts and qualifiers, the
// "ERes" and "ERev" sections, event groups, conditions, actions, their parameters and expression
// tokens. Sizes are computed from the contents; the section writers let a test lay out a chunk of
// its own, damaged ones included.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "DataWriter.h"

// The two tokens that end a function's arguments: the separator between two of them and the
// closing token after the last (which also closes a parenthesis). Any code from 0x00140000 up, or
// negative, ends a sub-expression, and data files differ in which two they use; the usual pair is
// this engine's own. Codes whose low 16 bits are not 0 would be read as object tokens.
struct ExpressionEndings {
    int32_t closing = 0x00140000;
    int32_t separator = 0x00160000;
    bool operator==(const ExpressionEndings&) const = default;

    static constexpr ExpressionEndings usual() { return {}; }
    static constexpr ExpressionEndings swapped() { return {0x00160000, 0x00140000}; }
    static constexpr ExpressionEndings negative() { return {-0x00020000, -0x00040000}; }
    // Whether the pair can be written: two different ending codes of object type 0.
    bool valid() const;
};

// The tokens of one expression, ended by the end token when taken with bytes().
class ExpressionWriter {
public:
    bool unicode = false;  // string constants in UTF-16 when set, Windows-1252 otherwise
    ExpressionEndings endings = defaultEndings();  // what close() and separator() write

    ExpressionWriter() = default;
    explicit ExpressionWriter(bool unicodeStrings) : unicode(unicodeStrings) {}

    // The endings new writers take: the usual pair unless a ScopedExpressionEndings is alive.
    static ExpressionEndings& defaultEndings();

    ExpressionWriter& integer(int32_t v);
    ExpressionWriter& real(double v);
    ExpressionWriter& string(std::u16string_view s);    // in the writer's encoding
    ExpressionWriter& string8(std::u16string_view s);   // Windows-1252 whatever the writer's
    ExpressionWriter& string16(std::u16string_view s);  // UTF-16 whatever the writer's
    ExpressionWriter& add();
    ExpressionWriter& sub();  // also the unary minus in operand position
    ExpressionWriter& mul();
    ExpressionWriter& div();
    ExpressionWriter& mod();
    ExpressionWriter& pow();
    ExpressionWriter& andLog();
    ExpressionWriter& orLog();
    ExpressionWriter& xorLog();
    ExpressionWriter& open();       // opening parenthesis
    ExpressionWriter& close();      // closing parenthesis or argument list, endings.closing
    ExpressionWriter& separator();  // between function arguments, endings.separator
    // A routine token of the given type and number (a function of a system object, ...) with its data.
    ExpressionWriter& function(int type, int number, const std::vector<uint8_t>& data = {});
    // An expression of an object type (type 1 or more): object-info handle, object-list index to fill.
    ExpressionWriter& object(int type, int number, int oi);
    // The same with a 16-bit number after the object-list index (an alterable value or string).
    ExpressionWriter& objectNumbered(int type, int number, int oi, int n);
    // The tokens of another expression, without its end token.
    ExpressionWriter& append(const ExpressionWriter& other);
    // Any token, its size computed; `sizeDelta` is added to the size written (for damaged tokens).
    ExpressionWriter& token(int32_t code, const std::vector<uint8_t>& data, int sizeDelta = 0);

    // The tokens and the end token.
    std::vector<uint8_t> bytes() const;
    const std::vector<uint8_t>& tokens() const { return tokens_; }

private:
    ExpressionWriter& stringIn(std::u16string_view s, bool utf16);
    std::vector<uint8_t> tokens_;
};

// Makes the writers created during its life write the given endings, then puts the former back.
class ScopedExpressionEndings {
public:
    explicit ScopedExpressionEndings(ExpressionEndings e) : previous(ExpressionWriter::defaultEndings()) {
        ExpressionWriter::defaultEndings() = e;
    }
    ~ScopedExpressionEndings() { ExpressionWriter::defaultEndings() = previous; }
    ScopedExpressionEndings(const ScopedExpressionEndings&) = delete;
    ScopedExpressionEndings& operator=(const ScopedExpressionEndings&) = delete;

private:
    ExpressionEndings previous;
};

// A parameter: its code and its data (the 4-byte header is added when written).
struct EventParam {
    int code = 0;
    std::vector<uint8_t> data;
    int sizeDelta = 0;  // added to the size written (for damaged parameters)
};

// The position record of position and creation parameters.
struct EventPosition {
    int parentOi = -1;  // -1: a position in the frame
    int flags = 0;
    int x = 0, y = 0, slope = 0, angle = 0;
    int32_t dirMask = 0;
    int parentType = 0;
    int layer = 0;
};

namespace eventparam {
EventParam object(int oi, int type);
// With a comparison code (0 to 5 and others), the time parameter of a condition that compares it.
EventParam time(int32_t milliseconds, std::optional<int> comparison = std::nullopt);
EventParam sound(int handle, int flags, int code = 6);  // 6 a sample, 35 music
EventParam position(const EventPosition& pos, int code = 9);
EventParam create(const EventPosition& pos, int oi);
EventParam every(int32_t milliseconds);
// A zone of the frame: left, top, right and bottom (the right and bottom edges are outside).
EventParam zone(int left, int top, int right, int bottom);
EventParam click(int kind);       // 0 a single click, 0x100 a double click
EventParam keyMask(int key);      // the key a keyboard condition names
EventParam frame(int handle);     // a frame handle
EventParam colour(int32_t bgr);   // a colour stored as 0x00BBGGRR
EventParam counter(int32_t value);
EventParam collisionPlane(int plane);  // 1 obstacle, 2 platform
EventParam shortValue(int code, int v);
EventParam expression(int code, int comparison, const ExpressionWriter& exp);
EventParam raw(int code, std::vector<uint8_t> data);
// Parameters of the routines common to the object types.
EventParam animation(int number);            // code 10
EventParam direction(uint32_t mask);         // code 29, one bit per direction 0 to 31
EventParam border(int sides);                // code 14: 1 left, 2 right, 4 top, 8 bottom
EventParam valueNumber(int n);               // a 16-bit alterable-value number
EventParam stringNumber(int n);              // a 16-bit alterable-string number
EventParam obstacle(int type);               // a 16-bit obstacle type
EventParam inkEffect(int effect, int param); // two 16-bit numbers
EventParam inkName(std::string_view name);   // a NUL-terminated 8-bit name
// Code 16: the start position, the projectile's level-object and object-info handles and its speed
// (at data offset 30, action offset 48).
EventParam shoot(const EventPosition& pos, int levelObject, int oi, int speed);
// The parameters of extension conditions and actions.
EventParam newDirection(int dir);    // code 29
// Code 40 in the application's encoding (UTF-16 when `unicode`), code 63 in Windows-1252.
EventParam filename(std::u16string_view name, bool unicode);
EventParam filename8(std::u16string_view name);
EventParam zone(int code, int x1, int y1, int x2, int y2);
// The extension's own bytes: a length counting itself and the 4 bytes after it, then the bytes;
// `storedLength` replaces the length written (for damaged parameters).
EventParam extensionData(int code, const std::vector<uint8_t>& bytes, std::optional<int> storedLength = std::nullopt);
}  // namespace eventparam

// A condition (negative number) or an action (number from 0).
struct EventRecord {
    int type = 0;
    int number = 0;
    int oi = -1;
    int flags = 0;
    int flags2 = 0;
    int defType = 0;
    int identifier = 0;  // conditions only
    std::vector<EventParam> params;
    int sizeDelta = 0;  // added to the size written (for damaged records)
};
EventRecord condition(int type, int number, int oi = -1, std::vector<EventParam> params = {});
EventRecord action(int type, int number, int oi = -1, std::vector<EventParam> params = {});
// The condition with its "always" flag: its event runs at every tick it is true.
EventRecord everyTick(EventRecord r);

// The movement events of an object type: its frame-edge, backdrop and object collision conditions
// and the wrap action that, with a leaves-the-frame condition, makes its objects wrap.
namespace objectevent {
constexpr int BORDER_PARAM = 14;  // the sides parameter of the frame-edge conditions
EventRecord entersFrame(int type, int oi, int sides = 15);
EventRecord leavesFrame(int type, int oi, int sides = 15);
EventRecord backdropCollision(int type, int oi);
EventRecord collision(int type, int oi, int otherOi, int otherType);
EventRecord wrap(int type, int oi);
}  // namespace objectevent

// The sub-application object's own conditions, actions and expressions (object type 9); global
// numbers are given from 1, as in the events.
namespace subappevent {
constexpr int TYPE = 9;
constexpr int FRAME_CHANGED = -81, FINISHED = -82, VISIBLE = -83, PAUSED = -84;
constexpr int RESTART_APP = 80, RESTART_FRAME = 81, NEXT_FRAME = 82, PREVIOUS_FRAME = 83, END_APP = 84, UNUSED = 85,
              JUMP_FRAME = 86, SET_GLOBAL_VALUE = 87, SHOW = 88, HIDE = 89, SET_GLOBAL_STRING = 90, PAUSE = 91,
              RESUME = 92;
constexpr int EXP_FRAME_NUMBER = 80, EXP_GLOBAL_VALUE = 81, EXP_GLOBAL_STRING = 82;
// A condition on the objects of the type `oi`, negated when asked.
EventRecord test(int number, int oi, bool negated = false);
// An action without parameters.
EventRecord command(int number, int oi);
// Go to the child's frame (from 1).
EventRecord jumpFrame(int oi, const ExpressionWriter& frame);
EventRecord setGlobalValue(int oi, const ExpressionWriter& number, const ExpressionWriter& value);
EventRecord setGlobalString(int oi, const ExpressionWriter& number, const ExpressionWriter& text);
// The expressions: the child's frame number, and its global value or string `number` (from 1).
ExpressionWriter& frameNumber(ExpressionWriter& e, int oi);
ExpressionWriter& globalValue(ExpressionWriter& e, int oi, const ExpressionWriter& number);
ExpressionWriter& globalString(ExpressionWriter& e, int oi, const ExpressionWriter& number);
}  // namespace subappevent

struct EventGroup {
    std::vector<EventRecord> conditions;
    std::vector<EventRecord> actions;
    int flags = 0;
    int restriction = 0;
    int restrictionCount = 0;
    int sizeDelta = 0;  // added to the size written, before it is negated (for damaged groups)
};

class EventProgramWriter {
public:
    static constexpr int CHUNK_ID = 0x333D;

    bool unicode = false;  // passed to the expressions made with expression()
    int maxObjects = 500;
    int maxOi = 0;
    int nPlayers = 1;
    std::array<int, 17> nConditions{};  // per object type -7 to 9
    std::vector<std::pair<int, int>> qualifiers;  // (qOi, qType)
    std::vector<EventGroup> groups;

    EventProgramWriter() = default;
    explicit EventProgramWriter(bool unicodeStrings) : unicode(unicodeStrings) {}

    EventGroup& event(std::vector<EventRecord> conditions, std::vector<EventRecord> actions = {});
    ExpressionWriter expression() const { return ExpressionWriter(unicode); }

    // The event records as they stand in the event buffer (without the end marker).
    std::vector<uint8_t> records() const;
    // The chunk body: header, "ERes", the records in "ERev" sections of at most `split` bytes each
    // (one section when 0), and the end tag.
    std::vector<uint8_t> body(size_t split = 0) const;
    // The whole chunk 0x333D, header included.
    void writeChunk(DataWriter& w, size_t split = 0) const;

    // The sections, for chunks laid out by hand.
    void writeHeader(DataWriter& w) const;
    static void writeEventSize(DataWriter& w, int32_t size);
    static void writeEvents(DataWriter& w, const std::vector<uint8_t>& bytes);
    static void writeEventsHeader(DataWriter& w, int32_t count);  // "ERev" and a count, bytes to follow
    static void writeEnd(DataWriter& w);

    static void writeRecord(DataWriter& w, const EventRecord& r, bool condition);
    static void writeParam(DataWriter& w, const EventParam& p);
};
