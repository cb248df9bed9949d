// The records of an event program, used in place in the event buffer: event groups (tagEVG),
// conditions and actions (tagEVT), their parameters (tagEVP), expression tokens (tagEXP) and the
// position record (tagPPA). Records are 2-byte aligned at best, so each view reads and writes its
// fields byte-wise, never through a cast pointer.
//
// The views do not check bounds themselves: CEventProgram::load refuses a program whose sizes do not
// nest (every group, record, parameter and token lies inside its container and has a size that moves
// the walk forward), so the walks below stay inside the buffer of a loaded program.
#pragma once

#include <cstdint>
#include <cstring>

namespace evrec {

inline int16_t readS16(const uint8_t* p) {
    uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return static_cast<int16_t>(v);
}
inline uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int32_t readS32(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}
inline double readDouble(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; i--) bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
inline void writeS16(uint8_t* p, int v) {
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline void writeS32(uint8_t* p, int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// An event code: object type in the low 16 bits, number in the high 16 bits, both signed.
constexpr int32_t makeCode(int type, int number) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(number)) << 16) |
                                static_cast<uint16_t>(type));
}
constexpr int16_t codeType(int32_t code) { return static_cast<int16_t>(static_cast<uint32_t>(code) & 0xFFFF); }
constexpr int16_t codeNumber(int32_t code) { return static_cast<int16_t>(static_cast<uint32_t>(code) >> 16); }

}  // namespace evrec

// Object types of the system objects.
constexpr int16_t OBJ_PLAYER = -7;
constexpr int16_t OBJ_KEYBOARD = -6;
constexpr int16_t OBJ_CREATE = -5;
constexpr int16_t OBJ_TIMER = -4;
constexpr int16_t OBJ_GAME = -3;
constexpr int16_t OBJ_SPEAKER = -2;
constexpr int16_t OBJ_SYSTEM = -1;
// The number of object types that have a condition count in the program header (-7 to 9).
constexpr int NUMBEROF_CONDITIONTYPES = 17;

// Parameter codes read or filled by the event engine.
constexpr int16_t PARAM_OBJECT = 1;
constexpr int16_t PARAM_TIME = 2;
constexpr int16_t PARAM_SAMPLE = 6;
constexpr int16_t PARAM_POSITION = 9;
constexpr int16_t PARAM_EVERY = 13;
constexpr int16_t PARAM_EXPRESSION = 15;
constexpr int16_t PARAM_SHOOT = 16;
constexpr int16_t PARAM_POSITION2 = 18;
constexpr int16_t PARAM_CREATE = 21;
constexpr int16_t PARAM_COUNTER = 25;
constexpr int16_t PARAM_MUSIC = 35;
constexpr int16_t PARAM_COLLISIONPLANE = 43;
constexpr int16_t PARAM_GLOBALSTRINGEXP = 59;

// Parameters whose data is an s16 comparison code followed by expression tokens. Code 59 (the number
// of a global string, given by an expression) has the same layout and is visited like the others.
constexpr bool isExpressionParam(int code) {
    switch (code) {
        case 15: case 22: case 23: case 27: case 28: case 45: case 46:
        case 52: case 53: case 54: case 58: case 59: case 62:
            return true;
        default:
            return false;
    }
}

// Expression token codes.
constexpr int32_t EXP_END = 0;
constexpr int32_t EXP_PLUS = 0x00020000;
constexpr int32_t EXP_MINUS = 0x00040000;
constexpr int32_t EXP_MULT = 0x00060000;
constexpr int32_t EXP_DIV = 0x00080000;
constexpr int32_t EXP_MOD = 0x000A0000;
constexpr int32_t EXP_POW = 0x000C0000;
constexpr int32_t EXP_AND = 0x000E0000;
constexpr int32_t EXP_OR = 0x00100000;
constexpr int32_t EXP_XOR = 0x00120000;
// The tokens that end a sub-expression in operator position: any code from 0x00140000 up or
// negative does; these two are the ones this engine's own writer uses by default. Other files use
// other codes, so function arguments are told apart by their number, never by these codes
// (ExpressionArguments.h).
constexpr int32_t EXP_PARENTH_CLOSE = 0x00140000;
constexpr int32_t EXP_VIRGULE = 0x00160000;  // the separator between function arguments
constexpr int32_t EXP_PARENTH_OPEN = evrec::makeCode(OBJ_SYSTEM, -1);
constexpr int32_t EXP_LONG = evrec::makeCode(OBJ_SYSTEM, 0);
constexpr int32_t EXP_STRING = evrec::makeCode(OBJ_SYSTEM, 3);  // 0x3FFFF
constexpr int32_t EXP_DOUBLE = evrec::makeCode(OBJ_SYSTEM, 23);

// An expression token.
struct tagEXP {
    static constexpr int HEADER = 6;
    uint8_t* p = nullptr;

    int32_t expCode() const { return evrec::readS32(p); }
    int16_t expType() const { return evrec::codeType(expCode()); }
    int16_t expNum() const { return evrec::codeNumber(expCode()); }
    int16_t expSize() const { return evrec::readS16(p + 4); }
    uint8_t* data() const { return p + HEADER; }
    tagEXP next() const { return tagEXP{p + expSize()}; }
    bool isEnd() const { return expCode() == EXP_END; }

    int32_t expLong() const { return evrec::readS32(data()); }        // integer constant
    double expDouble() const { return evrec::readDouble(data()); }    // floating-point constant
    int16_t expStringIndex() const { return evrec::readS16(data()); }  // string constant, once linked
    void setExpStringIndex(int v) const { evrec::writeS16(data(), v); }
    int16_t expOi() const { return evrec::readS16(data()); }          // object expression
    int16_t expOiList() const { return evrec::readS16(data() + 2); }
    void setExpOiList(int v) const { evrec::writeS16(data() + 2, v); }
};

// The position record, 22 bytes, inside position and creation parameters.
struct tagPPA {
    static constexpr int SIZE = 22;
    uint8_t* p = nullptr;

    int16_t posOINUMParent() const { return evrec::readS16(p); }  // -1: a position in the frame
    uint16_t posFlags() const { return evrec::readU16(p + 2); }
    int16_t posX() const { return evrec::readS16(p + 4); }
    int16_t posY() const { return evrec::readS16(p + 6); }
    int16_t posSlope() const { return evrec::readS16(p + 8); }
    int16_t posAngle() const { return evrec::readS16(p + 10); }
    int32_t posDir() const { return evrec::readS32(p + 12); }
    int16_t posTypeParent() const { return evrec::readS16(p + 16); }
    int16_t posOiList() const { return evrec::readS16(p + 18); }
    void setPosOiList(int v) const { evrec::writeS16(p + 18, v); }
    int16_t posLayer() const { return evrec::readS16(p + 20); }
};

// A parameter of a condition or action.
struct tagEVP {
    static constexpr int HEADER = 4;
    uint8_t* p = nullptr;

    explicit operator bool() const { return p != nullptr; }
    int16_t evpSize() const { return evrec::readS16(p); }
    int16_t evpCode() const { return evrec::readS16(p + 2); }
    uint8_t* data() const { return p + HEADER; }
    int dataSize() const { return evpSize() - HEADER; }
    tagEVP next() const { return tagEVP{p + evpSize()}; }

    int16_t readShort(int offset) const { return evrec::readS16(data() + offset); }
    uint16_t readUShort(int offset) const { return evrec::readU16(data() + offset); }
    int32_t readInt(int offset) const { return evrec::readS32(data() + offset); }
    void writeShort(int offset, int v) const { evrec::writeS16(data() + offset, v); }
    void writeInt(int offset, int64_t v) const { evrec::writeS32(data() + offset, v); }

    // Object parameter (code 1).
    int16_t oiList() const { return readShort(0); }
    void setOiList(int v) const { writeShort(0, v); }
    int16_t oi() const { return readShort(2); }
    int16_t type() const { return readShort(4); }
    // Position (9, 16, 18) and creation (21) parameters.
    tagPPA position() const { return tagPPA{data()}; }
    int16_t createLoHandle() const { return readShort(tagPPA::SIZE); }
    void setCreateLoHandle(int v) const { writeShort(tagPPA::SIZE, v); }
    int16_t createOi() const { return readShort(tagPPA::SIZE + 2); }
    // Expression parameters: the comparison code, then the tokens.
    int16_t comparison() const { return readShort(0); }
    tagEXP firstToken() const { return tagEXP{data() + 2}; }
};

// A condition or an action.
struct tagEVT {
    static constexpr int CND_HEADER = 16;  // a condition's parameters start here
    static constexpr int ACT_HEADER = 14;  // an action's
    uint8_t* p = nullptr;

    int16_t evtSize() const { return evrec::readS16(p); }
    int32_t evtCode() const { return evrec::readS32(p + 2); }
    int16_t evtType() const { return evrec::codeType(evtCode()); }
    int16_t evtNum() const { return evrec::codeNumber(evtCode()); }
    void setEvtCode(int32_t code) const { evrec::writeS32(p + 2, code); }
    int16_t evtOi() const { return evrec::readS16(p + 6); }
    int16_t evtOiList() const { return evrec::readS16(p + 8); }
    void setEvtOiList(int v) const { evrec::writeS16(p + 8, v); }
    uint8_t evtFlags() const { return p[10]; }
    void setEvtFlags(int v) const { p[10] = static_cast<uint8_t>(v); }
    uint8_t evtFlags2() const { return p[11]; }
    void setEvtFlags2(int v) const { p[11] = static_cast<uint8_t>(v); }
    uint8_t evtNParams() const { return p[12]; }
    uint8_t evtDefType() const { return p[13]; }
    int16_t evtIdentifier() const { return evrec::readS16(p + 14); }  // conditions only

    bool isCondition() const { return evtNum() < 0; }
    tagEVT next() const { return tagEVT{p + evtSize()}; }
    tagEVP firstParam() const { return tagEVP{p + (isCondition() ? CND_HEADER : ACT_HEADER)}; }
    // Parameter n (from 0), or an empty view when the record has fewer.
    tagEVP param(int n) const {
        if (n < 0 || n >= evtNParams()) return tagEVP{};
        tagEVP e = firstParam();
        while (n-- > 0) e = e.next();
        return e;
    }
};

// Condition flags.
constexpr uint8_t EVFLAGS_DONE = 0x02;
constexpr uint8_t EVFLAGS_ALWAYS = 0x20;
// Action flags.
constexpr uint8_t ACTFLAGS_REPEAT = 0x01;
constexpr uint8_t ACTFLAGS_NOTINSTART = 0x08;
constexpr uint8_t ACTFLAGS_NOOBJECT = 0x10;
constexpr uint8_t ACTFLAGS_DISABLED = 0x80;
// Condition flags2.
constexpr uint8_t EVFLAG2_NOT = 0x01;

// An event group: its conditions, then its actions, follow the 14-byte header.
struct tagEVG {
    static constexpr int HEADER = 14;
    uint8_t* p = nullptr;

    int16_t evgSize() const { return evrec::readS16(p); }  // stored negated; 0 ends the program
    uint8_t evgNCond() const { return p[2]; }
    uint8_t evgNAct() const { return p[3]; }
    uint16_t evgFlags() const { return evrec::readU16(p + 4); }
    void setEvgFlags(int v) const { evrec::writeS16(p + 4, v); }
    int16_t evgInhibit() const { return evrec::readS16(p + 6); }
    void setEvgInhibit(int v) const { evrec::writeS16(p + 6, v); }
    uint16_t evgInhibitCpt() const { return evrec::readU16(p + 8); }
    void setEvgInhibitCpt(int v) const { evrec::writeS16(p + 8, v); }

    bool isEnd() const { return evgSize() == 0; }
    tagEVG next() const { return tagEVG{p - evgSize()}; }
    tagEVT firstEvent() const { return tagEVT{p + HEADER}; }
    // The first action: after all the conditions.
    tagEVT firstAction() const {
        tagEVT e = firstEvent();
        for (int n = 0; n < evgNCond(); n++) e = e.next();
        return e;
    }
};

// Event group flags.
constexpr uint16_t EVGFLAGS_ONCE = 0x0001;
constexpr uint16_t EVGFLAGS_NOTALWAYS = 0x0002;
constexpr uint16_t EVGFLAGS_REPEAT = 0x0004;
constexpr uint16_t EVGFLAGS_NOMORE = 0x0008;
constexpr uint16_t EVGFLAGS_SHUFFLE = 0x0010;
constexpr uint16_t EVGFLAGS_EDITORMARK = 0x0100;
constexpr uint16_t EVGFLAGS_ORINGROUP = 0x0400;
constexpr uint16_t EVGFLAGS_STOPINGROUP = 0x0800;
constexpr uint16_t EVGFLAGS_ORLOGICAL = 0x1000;
constexpr uint16_t EVGFLAGS_GROUPED = 0x2000;
constexpr uint16_t EVGFLAGS_INACTIVE = 0x4000;
