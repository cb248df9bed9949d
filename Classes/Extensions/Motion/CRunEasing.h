// The easing object: moves other objects from where they are to a destination along one of eleven
// curves, over a time in milliseconds or a number of ticks, and raises its arrival events when each
// gets there; its expressions offer the curves themselves.
//
// Moves hold their object by its fixed value and find it again at every use, so a destroyed object
// is never reached and a newer object in its slot never answers for it. An object has one move at
// most, found by an index by fixed value; a stopped or replaced move is only marked gone, and the
// list closes up in the tick's walk (or once the gone moves are half of it).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CRunExtension.h"

class CObject;

class CRunEasing : public CRunExtension {
public:
    // The curve settings: overshoot (back curve), amplitude (elastic and bounce), period (elastic).
    struct EaseVars {
        float overshoot = 0, amplitude = 0, period = 0;
    };
    // One move in progress.
    struct MoveStruct {
        bool hasObject = false;
        bool gone = false;  // stopped or replaced: dropped when the list closes up
        int32_t fixed = 0;  // the moved object's fixed value
        int32_t startX = 0, startY = 0, destX = 0, destY = 0;
        EaseVars vars;
        uint8_t easingMode = 0;  // 0 in, 1 out, 2 in-out, 3 out-in (above 3: in)
        uint8_t functionA = 0, functionB = 0;
        uint8_t timeMode = 0;    // 0: timespan in milliseconds; otherwise in ticks
        double starttime = 0;    // the run clock's milliseconds when the move began (millisecond mode)
        int32_t timespan = 0;
        int32_t eventloop_step = 0;
        // Worked out from the fields above when the move joins the list (CRunEasing::begin), so the
        // walk does not convert them again at every tick: the start and the way as floats, the span
        // as the divisor of tick mode, and in millisecond mode the span in seconds, or -infinity
        // when it is not above 0 (no time then passes before the arrival).
        float fromX = 0, fromY = 0, wayX = 0, wayY = 0;
        float spanTicks = 0;
        // The largest curve value, as a magnitude, at which both coordinates surely stay inside the
        // 32-bit range (and finite as a float): up to it the walk converts them without checking.
        float plainCurve = 0;
        double spanSeconds = 0;
    };

    enum Curve : int32_t {
        LINEAR = 0, QUADRATIC, CUBIC, QUARTIC, QUINTIC, SINE, EXPONENTIAL, CIRCULAR, BACK, ELASTIC, BOUNCE
    };
    enum Condition : int32_t { CND_ARRIVED = 0, CND_TYPE_ARRIVED = 1, CND_MOVING = 2 };

    // Curve n in its ease-in form at t (numbers outside 1 to 10 are linear).
    static double curve(int32_t n, double t, const EaseVars& vars);
    // The curves a and b combined by the mode at t (modes above 3 are mode 0).
    static double modeValue(int32_t mode, int32_t a, int32_t b, double t, const EaseVars& vars);

    int32_t getNumberOfConditions() override { return 3; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The bodies of the actions on one object.
    void moveObject(CObject* ho, int32_t mode, int32_t a, int32_t b, int32_t x, int32_t y, int32_t timeMode,
                    int32_t timeSpan);
    void stopObject(CObject* ho);
    void reverseObject(CObject* ho);
    void setObjectAmplitude(CObject* ho, float amplitude);
    void setObjectOvershoot(CObject* ho, float overshoot);
    void setObjectPeriod(CObject* ho, float period);
    // Whether a move in progress moves the object.
    bool isEasedObject(const CObject* ho) const;

    // The object a move holds while it lives, else null.
    CObject* objectOf(const MoveStruct& m) const;

    // The moves in progress, in the order they began, closed up first.
    const std::vector<MoveStruct>& moves();
    size_t moveCount() const { return controlled.size() - goneCount; }
    MoveStruct currentMoved;             // the move that arrived last
    EaseVars easingVars;                 // defaults for new moves and for the curve expressions
    std::vector<MoveStruct> deleted;     // moves that arrived in the current tick

private:
    std::vector<MoveStruct> controlled;  // moves, in the order they began, gone ones among them
    size_t goneCount = 0;
    std::unordered_map<int32_t, size_t> byFixed;  // each object's move, by its place in the list
    void closeUp();
    // Marks the move at place k gone.
    void removeAt(size_t k);
    void removeAll();
    // Adds the move at the end of the list, its derived fields worked out.
    void begin(MoveStruct m);
    // The place of the object's move, or -1.
    int32_t findMove(const CObject* ho) const;
    MoveStruct* firstMoveOf(const CObject* ho);
    double now() const;
};
