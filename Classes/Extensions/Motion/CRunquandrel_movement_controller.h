// The movement controller: lets the event program set and read the settings of the extension
// movements of one chosen object, the current object (circular, regular polygon, sine wave,
// ellipse, invaders, vector, presentation, spaceship and drag-and-drop movements), by numbered
// requests to the movement; it also counts the objects on each movement and offers distances,
// angles and direction conversions. It has no conditions and draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "CMove.h"
#include "CMvtControlTarget.h"
#include "CRunExtension.h"

class CRunquandrel_movement_controller : public CRunExtension {
public:
    enum Family : uint8_t { CIRCULAR, REGPOLYGON, SINEWAVE, ELLIPSE, INVADERS, VECTOR, PRESENTATION, SPACESHIP, DRAGDROP };
    static constexpr int32_t ACTIONS = 109, EXPRESSIONS = 75;
    // The module name of a family's movement.
    static std::u16string_view moduleName(Family family);

    int32_t getNumberOfConditions() override { return 0; }
    bool createRunObject(CFile*, CCreateObjectInfo*, int32_t) override { return true; }
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The current object for the family's module (any extension movement for none); see
    // CMvtControlTarget::get.
    CObject* getCurrentObject(const Family* family);
    // How many live objects move by the module, and the first of them.
    int32_t enumerateRuntimeObjects(Family family);
    CObject* findObject(Family family);

    CMvtControlTarget currentObject;

private:
    double call(CObject* o, int32_t code, double value);
    // The request of an action to the current object as live() answered it, once its module is
    // known to be the family's (the host's CExtension::callMovement, made in line).
    [[gnu::always_inline]] void request(CObject* o, int32_t code, double value) {
        CMove* movement = ho != nullptr && o->rom ? o->rom->rmMovement.get() : nullptr;
        if (movement != nullptr) movement->callMovement(code, value);
    }
    // The rest of a constant's request when the module test must be made first.
    [[gnu::noinline]] void testThenRequest(CObject* o, int32_t code, uint8_t family, int32_t value);
    // The actions that are not a constant's request.
    [[gnu::noinline]] void otherAction(int32_t num, CActExtension* act, int32_t code, uint8_t family, uint8_t source);
    // The vector movement's position and direction of the object.
    double objectX(CObject* o) { return call(o, 3865, 0); }
    double objectY(CObject* o) { return call(o, 3866, 0); }
    // The angle (radians, 0 to 2 pi) from the object toward the point.
    double angleTo(CObject* o, double x, double y);
    void sendSpeeds(CObject* o, double angle, int32_t speed, int32_t codeX, int32_t codeY);
    void rotateTowards(CObject* o, double target, int32_t step);
    bool composite(int32_t num, CActExtension* act);
    // The object a reading or geometry expression addresses: a fixed value, or the current object.
    CObject* addressed(int32_t param, const Family* family);
};
