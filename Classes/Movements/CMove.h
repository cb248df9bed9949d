// The base of every movement: the 32 directions and their tables, how far a speed carries an object
// in one tick, positions kept to a 16-bit fraction, the sub-steps of a move with the run's collision
// pass after each, the acceleration table, the position tests against the frame's borders, its
// backdrops and the obstacle objects, and the ways of backing an object out of an obstacle. The
// setters and getters the movement actions and expressions call live here too; a kind replaces
// what it does otherwise.
#pragma once

#include <array>
#include <cstdint>

class CMoveDef;
class CObject;
class CRMvt;
class CRun;

struct CPoint {
    int16_t x = 0, y = 0;
};

struct CApproach {
    bool found = false;
    CPoint point;
};

class CMove {
public:
    // 256 x cos and -256 x sin of direction d x 11.25 degrees, truncated toward zero.
    static const std::array<int32_t, 32> Cosinus32;
    static const std::array<int32_t, 32> Sinus32;
    static const std::array<int16_t, 101> accelerators;
    static const std::array<int8_t, 16> Joy2Dir;
    // (threshold, direction) pairs of a motion to the right and downwards, by 256 x |dx| / |dy|.
    static const std::array<int32_t, 18> CosSurSin32;
    // Eight groups (direction / 4) of eight (dx, dy) offsets and the terminator (0, 0).
    static const std::array<std::array<int16_t, 18>, 8> approachOffsets;
    // The most distance units one move covers: 4096 pixels (512 sub-steps) along the axes, whatever a
    // time-based coefficient asks, so that a huge coefficient costs a bounded number of passes.
    static constexpr int64_t MAX_DISTANCE = 4096 * 256;

    CMove() = default;
    virtual ~CMove() = default;
    CMove(const CMove&) = delete;
    CMove& operator=(const CMove&) = delete;

    // Moves the object one tick at speed s along direction d; true when the move was cut short (a
    // collision pass answered true, or an event changed the motion).
    bool newMake_Move(int32_t speed, int32_t dir);
    void moveAtStart(const CMoveDef* def);
    static int32_t getAccelerator(int32_t value);
    void mv_Approach(bool flag);
    void mb_Approach(bool flag);
    bool tst_SpritePosition(int32_t x, int32_t y, int16_t foot, int16_t plane, bool flag);
    bool tst_Position(int32_t x, int32_t y, bool flag);
    // Window-relative halving search with the caller's foot and plane.
    CApproach mpApproachSprite(int32_t destX, int32_t destY, int32_t maxX, int32_t maxY, int16_t foot, int16_t plane);
    // Halving search between the blocked (destX, destY) and the free (maxX, maxY).
    CApproach mbApproachSprite(int32_t destX, int32_t destY, int32_t maxX, int32_t maxY, bool flag);

    virtual void setAcc(int32_t acc);
    virtual void setDec(int32_t dec);
    // Only extension movements and the kinds with their own take these.
    virtual void setRotSpeed(int32_t speed) {}
    virtual void set8Dirs(int32_t dirs) {}
    virtual void setGravity(int32_t gravity) {}
    virtual int32_t getSpeed();
    virtual int32_t getAcc() { return rmAcc; }
    virtual int32_t getDec() { return rmDec; }
    virtual int32_t getGravity() { return 0; }
    // A numbered request of an extension object (the kinds' blocks of numbers); 0 for the others.
    virtual double callMovement(int32_t action, double param) { return 0.0; }

    // The kinds' own; empty here. The definition may be null.
    virtual void initMovement(CObject* ho, const CMoveDef* def) {}
    virtual void move() {}
    virtual void stop() {}
    virtual void start() {}
    virtual void bounce() {}
    virtual void reverse() {}
    virtual void setXPosition(int32_t x) {}
    virtual void setYPosition(int32_t y) {}
    // Whether setting the position the object already has does no more than mark it to be tested for
    // collisions, so that a caller placing objects every tick may leave an unmoved one alone.
    virtual bool ignoresUnchangedPosition() const { return false; }
    // Whether the kind's position setters are the plain ones: a coordinate that differs from the
    // object's is stored, the slot's move flag raised and the object marked changed; beyond that they
    // at most mark the object to be tested for collisions. A caller that marks the object changed
    // and to be tested itself may then store the position in place of the two calls. A field, not a
    // virtual call, so that a caller placing many objects reads it with the movement's other fields.
    bool plainPosition() const { return rmPlainPosition; }
    virtual void setSpeed(int32_t speed) {}
    virtual void setMaxSpeed(int32_t speed) {}
    virtual void setDir(int32_t dir) {}
    virtual void kill() {}

    // distance x cos (sin) of the direction / 256, truncated toward zero.
    static int32_t getDeltaX(int32_t distance, int32_t dir);
    static int32_t getDeltaY(int32_t distance, int32_t dir);
    static int32_t dummy() { return CosSurSin32[0]; }

    // Where a movement runs the animation part: the part's tick (its answer), or, for an object
    // without one, the record of the state before the change that the part would have made.
    static bool animateOrRecord(CObject& ho);

    CObject* hoPtr = nullptr;
    int32_t rmAcc = 0;
    int32_t rmDec = 0;
    int16_t rmCollisionCount = 0;
    int32_t rmStopSpeed = 0;
    int32_t rmAccValue = 0;
    int32_t rmDecValue = 0;
    uint8_t rmOpt = 0;

protected:
    // For the kinds whose position setters are the plain ones (see plainPosition).
    explicit CMove(bool plainPosition) : rmPlainPosition(plainPosition) {}
    CRMvt* slot() const;
    CRun* run() const;
    void setMoveFlag();
    // v x the run's movement timer coefficient, truncated, when the frame's movement is time-based;
    // v otherwise.
    int32_t timeScaled(int32_t v) const;
    // The position setters of the kinds that ignore a value equal to the current one: otherwise the
    // value is stored and the motion changed, the object marked changed and to be tested.
    void changeXPosition(int32_t x);
    void changeYPosition(int32_t y);
    // The player input byte of the run (0 without one).
    uint8_t playerInput() const;
    // Puts the object back inside the frame across the borders its box crosses; answers them (1 left,
    // 2 right, 4 top, 8 bottom).
    int32_t backInside();
    // Whether the call comes from a collision of this object's current move.
    bool inOwnCollision() const;

private:
    bool rmPlainPosition = false;
    // The offsets of the object's direction group: the first free one is taken. False when none is.
    bool walkOffsets(bool flag);
    void backToOld();
};
