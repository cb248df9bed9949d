// The path mover ("AdvPathMov"): a network of nodes joined by one-way weighted connections
// (AdvPathMovNetwork), a journey through it, the cheapest route between two nodes, and one frame
// object moved along the journey at a set speed, with an event each time a node is reached and one
// when the travel ends. 5 conditions, 28 actions, 21 expressions. It draws nothing.
//
// The moved object is held by its fixed value and looked up at every step: once it is destroyed
// the mover travels on with no object.
#pragma once

#include <cstdint>
#include <functional>

#include "Boards/CRunAdvPathMovNetwork.h"
#include "CRunExtension.h"

class CObject;

class CRunAdvPathMov : public CRunExtension {
public:
    static constexpr int32_t BLOCK_SIZE = 24;
    enum : int32_t { EV_STOPPED = 3, EV_REACHED = 4 };

    int32_t getNumberOfConditions() override { return 5; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Operations; node numbers from 1, journey indexes from 0.
    void removePathNode(int32_t n);
    void addNodeJourney(int32_t n);
    void insertNodeJourney(int32_t n, int32_t i);
    void deleteNodeJourney(int32_t i);
    void clearPath(int32_t mode);
    void clearJourney();
    void findJourney(int32_t n);
    void movementStart();
    void setSpeed(double v);
    void setObject(CObject* o);
    void forceMoveSteps(double d);
    // The moved object while it lives, or null.
    CObject* movedObject() const;
    // The nearest node to (x, y) with a squared distance below radius squared; 0 when none.
    int32_t findNode(int32_t x, int32_t y, int32_t radius) const;
    // The length of a -> b over the connection's cost, truncated; 1 for a length of 0, 0 without
    // the connection (expression 17).
    int32_t speedFactor(int32_t a, int32_t b) const;
    // The 32-direction value of the bearing.
    int32_t direction() const;

    AdvPathMovNetwork network;
    float distance = 0, speed = 0, totaldist = 0;
    bool ismoving = false, muststop = false, enableautostep = false;
    bool ChangeX = false, ChangeY = false, ChangeDirection = false;
    int32_t x = 0, y = 0, xoffset = 0, yoffset = 0, angle = 0;
    bool hasObject = false;
    int32_t objectFixed = 0;  // the moved object's fixed value, when hasObject
    // Raises one of the object's own events: through the host, with its current event parameter,
    // once created.
    std::function<void(int32_t)> raise;

private:
    // One travel step of distance d; `automatic` for the step of every tick.
    void step(float d, bool automatic);
    void place(bool direction);
    void stop();
    bool lookUpLeg();
    int32_t answer(int32_t num);
};
