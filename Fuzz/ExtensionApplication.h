// The game the extension fuzz target plays for an input (ExtensionFuzzInput.h): one frame with two
// objects of the chosen class, their condition and action records as events, and optionally
// surroundings and movers. Shared by the target and the seed writers of whole games.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "CExtLoad.h"
#include "DataWriter.h"
#include "EventRecords.h"
#include "EventWriter.h"
#include "ExtensionFuzzInput.h"
#include "FrameWriter.h"
#include "ObjectWriter.h"
#include "ObjectWriterMvtExtensions.h"

namespace extfuzz {

inline constexpr int KIND = 32, OI = 1;
inline constexpr const char16_t* NAME = u"IIF";  // the name the target lends its own classes

// The class name the input names (BY_NAME, BY_REGISTRY_KEY) when it makes a class; none otherwise.
inline std::optional<std::u16string> namedClass(const Input& in) {
    if ((in.choice & 3) == BY_NAME) {
        // Printable characters, cut at the first "." as the list cuts it.
        CExtLoad probe;
        for (char ch : in.name) {
            auto b = static_cast<unsigned char>(ch);
            if (b == '.') break;
            if (b >= 0x20 && b < 0x7F) probe.name.push_back(static_cast<char16_t>(b));
        }
        if (!probe.name.empty() && probe.maker()) return probe.name;
        return std::nullopt;  // a name that makes nothing: the engine would make no object
    }
    if ((in.choice & 3) == BY_REGISTRY_KEY) {
        const CExtRegistration* best = nullptr;
        const CExtRegistration* lowest = nullptr;
        for (const CExtRegistration& r : extensionRegistry()) {
            uint32_t h = nameHash(r.name);
            if (lowest == nullptr || h < nameHash(lowest->name)) lowest = &r;
            if (h >= in.key && (best == nullptr || h < nameHash(best->name))) best = &r;
        }
        if (best == nullptr) best = lowest;
        if (best != nullptr) return std::u16string(best->name);
    }
    return std::nullopt;
}

// An expression program: each operand is chosen by a byte (an integer, a double, a string, the
// extension's own expression n with up to three arguments, a parenthesis, a unary minus), and a
// byte after it ends the expression (0 mod 4) or picks the operator before the next operand.
class ExpressionProgram {
public:
    ExpressionProgram(const std::vector<uint8_t>& bytes, size_t from, bool unicode) : b(bytes), at(from), e(unicode) {}
    ExpressionWriter build() {
        expression(0);
        return e;
    }

private:
    static constexpr int MAX_DEPTH = 4;
    uint8_t next() { return at < b.size() ? b[at++] : 0; }
    void expression(int depth) {
        operand(depth);
        for (int terms = 0; terms < 8; terms++) {
            uint8_t op = next();
            if (op % 4 == 0) return;
            switch ((op / 4) % 9) {
                case 0: e.add(); break;
                case 1: e.sub(); break;
                case 2: e.mul(); break;
                case 3: e.div(); break;
                case 4: e.mod(); break;
                case 5: e.pow(); break;
                case 6: e.andLog(); break;
                case 7: e.orLog(); break;
                default: e.xorLog(); break;
            }
            operand(depth);
        }
    }
    void operand(int depth) {
        uint8_t kind = depth >= MAX_DEPTH ? 0 : next();
        switch (kind % 6) {
            case 0: {
                // A small integer, or after -128 the four bytes of any 32-bit one.
                int32_t v = static_cast<int8_t>(next());
                if (v == -128) {
                    uint32_t u = 0;
                    for (int i = 0; i < 4; i++) u |= static_cast<uint32_t>(next()) << (8 * i);
                    v = static_cast<int32_t>(u);
                }
                e.integer(v);
                break;
            }
            case 1: e.real(static_cast<int8_t>(next()) / 4.0); break;
            case 2: {
                std::u16string s;
                for (int n = next() % 6; n > 0; n--) s.push_back(static_cast<char16_t>(u'a' + next() % 26));
                e.string(s);
                break;
            }
            case 3: {
                e.object(KIND, 80 + next(), OI);
                int args = next() % 4;
                for (int i = 0; i < args; i++) {
                    if (i > 0) e.separator();
                    expression(depth + 1);
                }
                if (args > 0) e.close();
                break;
            }
            case 4:
                e.open();
                expression(depth + 1);
                e.close();
                break;
            default:
                e.sub();
                operand(depth + 1);
                break;
        }
    }
    const std::vector<uint8_t>& b;
    size_t at;
    ExpressionWriter e;
};

inline EventParam paramOf(const extfuzz::Param& p, bool unicode) {
    if (isExpressionParam(p.code)) {
        int comparison = p.bytes.empty() ? 0 : p.bytes[0];
        return eventparam::expression(p.code, comparison, ExpressionProgram(p.bytes, 1, unicode).build());
    }
    return eventparam::raw(p.code, p.bytes);
}

inline constexpr int WALL = 2, STILL = 3, MOVING = 4, HIDDEN = 5;

// Actives on three layers (one of them hidden at the start), a quick-backdrop wall on each of the
// first two and an active with a movement around the fuzzed objects, which stand on the first two.
inline void surround(AppDescription& d, std::vector<gvdwriter::ObjectInfo>& infos) {
    gvdwriter::QuickBackdrop wall;
    wall.obstacleType = 1;
    wall.cx = 200;
    wall.cy = 8;
    wall.color1 = 0x808080;
    infos.push_back({WALL, gvdwriter::objtype::quickBackdrop, 0, 0, 0, u"Wall", wall.bytes()});
    gvdwriter::ObjectDefinition still;
    still.flags2 = 0x8;
    infos.push_back({STILL, gvdwriter::objtype::active, 0, 0, 0, u"Still", still.bytes()});
    gvdwriter::ObjectDefinition moving;
    moving.flags2 = 0x8;
    moving.oeFlags = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites;
    gvdwriter::MovementDefinition movement;
    movement.kind = 3;
    movement.kindData = gvdwriter::genericMovementData(50, 90, 20, 0, -1);
    moving.movements = gvdwriter::movementBlock({movement}, false);
    infos.push_back({MOVING, gvdwriter::objtype::active, 0, 0, 0, u"Moving", moving.bytes()});
    gvdwriter::ObjectDefinition hidden;
    hidden.oeFlags = gvdwriter::oeflags::sprites;
    infos.push_back({HIDDEN, gvdwriter::objtype::active, 0, 0, 0, u"Hidden", hidden.bytes()});
    d.frames[0].layers = std::vector<LayerRecord>{
        {0, 1.0, 1.0, 1, 0, u"Back"}, {0, 0.5, 0.5, 1, 1, u"Front"}, {0x10, 1.0, 1.0, 0, 2, u"Top"}};
    d.frames[0].levelObjects = {{1, WALL, 0, 60, 0, 0, 0},    {7, WALL, 80, 20, 0, 0, 1},  {2, STILL, 20, 20, 0, 0, 0},
                                {3, STILL, 30, 40, 0, 0, 1},  {4, MOVING, 50, 50, 0, 0, 1}, {8, HIDDEN, 60, 10, 0, 0, 1},
                                {9, STILL, 70, 70, 0, 0, 2},  {5, OI, 10, 10, 0, 0, 0},    {6, OI, 40, 30, 0, 0, 1}};
}

// An active on each extension movement (empty data blocks), two of the first.
inline void movers(AppDescription& d, std::vector<gvdwriter::ObjectInfo>& infos) {
    int handle = extfuzz::FIRST_MOVER;
    for (const char16_t* module : extfuzz::MOVER_MODULES) {
        gvdwriter::ObjectDefinition def;
        def.flags2 = 0x8;
        def.oeFlags = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites;
        def.movements = gvdwriter::movementBlock({gvdwriter::mvtExtensionDefinition(module, gvdwriter::mvtExtensionBlock({}))}, false);
        infos.push_back({handle, gvdwriter::objtype::active, 0, 0, 0, u"Mover", def.bytes()});
        d.frames[0].levelObjects->push_back({static_cast<int>(100 + handle), handle, 20 * (handle - 9), 40, 0, 0, 0});
        handle++;
    }
    d.frames[0].levelObjects->push_back({99, extfuzz::FIRST_MOVER, 60, 90, 0, 0, 0});
}

inline std::vector<uint8_t> application(const extfuzz::Input& in, const std::u16string& name) {
    const ScopedExpressionEndings writing(endingsOf(in.choice));
    bool unicode = (in.flags & extfuzz::UNICODE) != 0;
    AppDescription d = plainApplication(1, unicode);
    gvdwriter::ObjectDefinition def;
    def.oeFlags = ((in.flags & extfuzz::SPRITE) != 0 ? gvdwriter::oeflags::sprites : 0) |
                  ((in.flags & extfuzz::MOVEMENT) != 0 ? gvdwriter::oeflags::movements : 0);
    def.flags2 = 0x8;
    def.extension = gvdwriter::extensionBlock(in.version, 0, in.privateValue, in.block);
    std::vector<gvdwriter::ObjectInfo> infos = {{OI, KIND, 0, 0, 0, u"Fuzzed", def.bytes()}};
    d.frames[0].levelObjects = {{1, OI, 10, 10, 0, 0, 0}, {2, OI, 40, 30, 0, 0, 0}};
    if ((in.flags & extfuzz::SURROUNDINGS) != 0) surround(d, infos);
    if ((in.flags & extfuzz::MOVERS) != 0) movers(d, infos);
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, name, u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    EventProgramWriter program(unicode);
    program.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
    for (const extfuzz::Record& r : in.records) {
        std::vector<EventParam> params;
        for (const extfuzz::Param& p : r.params) params.push_back(paramOf(p, unicode));
        if (r.condition) {
            EventRecord c = condition(KIND, -(81 + r.number), OI, std::move(params));
            c.flags |= EVFLAGS_ALWAYS;
            if (r.negated) c.flags2 |= EVFLAG2_NOT;
            program.event({c}, {action(KIND, 80 + (r.number ^ 1), OI)});
        } else {
            program.event({everyTick(condition(-1, -1))}, {action(KIND, 80 + r.number, OI, std::move(params))});
        }
    }
    program.event({condition(KIND, -81, OI)}, {action(KIND, 80 + 1, OI)});  // the raised condition
    d.frames[0].events = program.body();
    return writeApplication(d);
}

}  // namespace extfuzz
