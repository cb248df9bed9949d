// The interface every movement extension implements, and the services it calls back: animation,
// the collision pass, the approach search, the base's sub-stepped move, position tests, the joystick
// and the parameter of the numbered action being called. `makeMvtExtension` is the module table: it
// makes the movement a definition's module name asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "CMove.h"
#include "CObject.h"

class CFile;
class CMoveExtension;
class CObject;
class CRun;

class CRunMvtExtension {
public:
    CRunMvtExtension() = default;
    virtual ~CRunMvtExtension() = default;
    CRunMvtExtension(const CRunMvtExtension&) = delete;
    CRunMvtExtension& operator=(const CRunMvtExtension&) = delete;

    void setObject(CObject* object);
    virtual void initialize(CFile& file) {}
    virtual void kill() {}
    virtual bool move() { return false; }
    virtual void setPosition(int32_t x, int32_t y) {}
    virtual void setXPosition(int32_t x) {}
    virtual void setYPosition(int32_t y) {}
    virtual void stop(bool fromCollision) {}
    virtual void bounce(bool fromCollision) {}
    virtual void reverse() {}
    virtual void start() {}
    virtual void setSpeed(int32_t speed) {}
    virtual void setMaxSpeed(int32_t speed) {}
    virtual void setDir(int32_t dir) {}
    virtual void setAcc(int32_t acc) {}
    virtual void setDec(int32_t dec) {}
    virtual void setRotSpeed(int32_t speed) {}
    virtual void set8Dirs(int32_t dirs) {}
    virtual void setGravity(int32_t gravity) {}
    virtual int32_t extension(int32_t number, int32_t param) { return 0; }
    virtual double actionEntry(int32_t action) { return 0.0; }
    virtual int32_t getSpeed() { return 0; }
    virtual int32_t getAcceleration() { return 0; }
    virtual int32_t getDeceleration() { return 0; }
    virtual int32_t getGravity() { return 0; }

    // ---- Services
    // A direction among the mask's set bits, at random; 0 for an empty mask.
    int32_t dirAtStart(int32_t mask);
    // Stores the animation number and runs the animation part once (or records the object's state
    // when it has none).
    void animations(int32_t anim);
    // A new collision count for this object's own pass, then the run's collision pass on it.
    void collisions();
    CApproach approachObject(int32_t destX, int32_t destY, int32_t originX, int32_t originY, int32_t foot,
                             int32_t plane);
    bool moveIt();
    bool testPosition(int32_t x, int32_t y, int32_t foot, int32_t plane, bool flag);
    // The frame's background tests at frame coordinates; true when there is no obstacle there.
    bool colMaskTestRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, int32_t plane);
    bool colMaskTestPoint(int32_t x, int32_t y, int32_t layer, int32_t plane);
    uint8_t getJoystick() const;
    double getParamDouble() const;
    // The run's movement timer coefficient when the frame's movement is time-based, else 1.
    double timeCoef() const;

    CObject* ho = nullptr;
    CRun* rh = nullptr;
    CMoveExtension* mvt = nullptr;  // the wrapper that holds this movement
};

// The movement of a module name (compared without regard to case); null for a name no movement has.
std::unique_ptr<CRunMvtExtension> makeMvtExtension(std::u16string_view moduleName);
// What makes a module's movement.
using CMvtMaker = std::function<std::unique_ptr<CRunMvtExtension>()>;
// Gives a module name of the table another maker and answers the one it had; nothing for a name the
// table does not hold. Tests lend a module to a movement of their own this way.
std::optional<CMvtMaker> setMvtMaker(std::u16string_view moduleName, CMvtMaker maker);

// A double truncated toward zero into a 32-bit integer, saturated when out of range (0 for NaN).
int32_t truncToInt(double d);

namespace mvtext {
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 2.0 * PI;
constexpr double DEG_PER_RAD = 57.29577951308232;
inline double degToRad(double degrees) { return degrees * PI / 180.0; }
// a + b in 32 bits, wrapping.
inline int32_t add(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Below 0: + 2 pi; above 2 pi: - 2 pi (once).
inline double wrapOnce(double a) {
    if (a < 0) return a + TWO_PI;
    if (a > TWO_PI) return a - TWO_PI;
    return a;
}
// The action parameter truncated to an integer.
inline int32_t param(const CRunMvtExtension& m) { return truncToInt(m.getParamDouble()); }
// A coordinate placed from outside: the exact position moves by the change of the shown one.
inline void placeAt(double& exact, BoxCoordinate& shown, int32_t v) {
    exact += static_cast<double>(int64_t{v} - shown);
    shown = v;
}
// Reads the data block's skipped byte and `n` signed 32-bit fields.
void readFields(CFile& file, std::initializer_list<int32_t*> fields);
}  // namespace mvtext
