// The dead reckoning object ("DeadReckoning"): objects whose true state is reported now and then
// glide between reports. Each tracked object has four channels (x, y, direction, angle); a report
// estimates where the channel will be one average report interval later, and every tick the shown
// value steps toward that estimate, linearly or along a cubic curve, optionally smoothed, and the
// object is placed there. It also pushes an object out of an obstacle by bisection along the path
// it moved this tick, the game's own events telling what an obstacle is.
//
// Time is counted in the object's ticks: one more at the end of every handleRunObject.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CRunExtension.h"

class CObject;

// One channel of a tracked object.
struct DRValue {
    static constexpr int32_t DELTAS = 8;

    float currentPos = 0, stepPos = 0, posAtUpdate = 0, diffAtUpdate = 0;
    float oldPos = 0, oldSpeed = 0, prevPos = 0, nextPos = 0;
    bool doSpeedOverride = false;
    float speedOverride = 0;
    int32_t lastUpdate = 0, currentStep = 0;
    int32_t timeDeltaIndex = 0, numDeltas = 0;
    int32_t timeDeltas[DELTAS] = {};
    float averageUpdateInterval = 0;
    bool useAcceleration = false;
    int32_t extrapolationMode = 0;  // 0 linear, 1 cubic
    float smoothing = 0;            // no smoothing at 1 or less
    bool wrapMode = false;
    float wrapValue = 0;

    void reset() { *this = DRValue(); }
    // A report of the value v at tick t; nothing when t is the tick of the last one.
    void updateValue(float v, int32_t t);
    void updateAverageInterval(int32_t interval);
    // One tick's step toward the estimate.
    void doStep();
    void setValue(float v);
    void setSpeed(float s);
};

// One tracked object.
struct DRObj {
    int32_t fixedValue = 0;
    // The object last found for the fixed value; only compared with the run's table until that
    // shows it is still the live object of the fixed value.
    CObject* object = nullptr;
    float previousAngle = 0;
    int32_t oldX = 0, oldY = 0;  // the position before this tick's placement
    DRValue xPosition, yPosition, direction, angle;
};

class CRunDeadReckoning : public CRunExtension {
public:
    static constexpr int32_t BLOCK_SIZE = 24;

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The tracked object of the fixed value, or null.
    DRObj* find(int32_t fixedValue);
    size_t trackedCount() const { return objects.size(); }
    // The heading of the object's motion in degrees (expression 15).
    float heading(DRObj& o) const;

    int32_t time = 0;
    int32_t extrapolationMethod = 0;
    bool useAcceleration = false;
    float XSmoothing = 0, YSmoothing = 0, DirSmoothing = 0, AngleSmoothing = 0;
    bool isInObstacle = false;
    CObject* objectToPush = nullptr;  // during a push-out only; not owned

private:
    void track(CObject* o);
    void pushOut(CObject* o);

    // Tracked objects in the order they were tracked, and their places by fixed value.
    std::vector<DRObj> objects;
    std::unordered_map<int32_t, size_t> places;
    std::vector<size_t> vanished;  // places of objects found gone during a pass
};
