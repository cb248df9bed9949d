// The move-safely object: keeps fast objects from passing through obstacles. The events register
// objects, note where they stand (Prepare), let them move by their own movements, then call Start:
// every object is put back and walked to its new place a few pixels at a time, raising the step
// event at each step, in which the events test for obstacles themselves and answer with Stop (back
// out of the obstacle, one pixel index at a time, and stay there) or Stop2 (go straight to the end).
//
// Records hold their objects by fixed value. Start walks the records as they stood when it began,
// each a copy held for its walk, so that a step event may register objects or reset the list. A
// Start asked for from a step event runs once the running walk returns: walks never nest.
#pragma once

#include <cstdint>
#include <vector>

#include "CRunExtension.h"

class CObject;

class CRunMoveSafely2 : public CRunExtension {
public:
    // One registered object.
    struct Record {
        int32_t fixed = 0;
        int32_t oldX = 0, oldY = 0;  // noted by Prepare
        int32_t newX = 0, newY = 0;  // where the object stood when Start began
        int32_t dist = 1;            // step length along the longer axis, at least 1
    };

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    void prepare();
    void start();
    void stop();
    void stop2();
    void setObject(CObject* o, int32_t dist);
    void reset();
    // The place of step index `index` of the current way.
    void placeAt(int64_t index);

    std::vector<Record> records;
    bool hasCurrent = false;  // the record being worked on (a copy)
    Record current;
    int32_t X = 0, Y = 0;    // the position last given by a step
    int32_t NewX = 0, NewY = 0;
    int64_t Temp = 0;         // step indices of the current way
    int64_t Temp2 = 0;        // the current step index
    int32_t Loopindex = 0;    // steps of the current record
    int32_t Debug = 0;        // steps since creation
    int32_t Dist = 1;         // set by action 5; no step reads it
    bool hasstopped = false;
    bool inobstacle = false;
    bool last = false;
    bool walking = false;     // a Start is walking its records
    bool startAsked = false;  // a step event asked for Start: it walks when the running walk returns

private:
    CObject* live(int32_t fixed) const;
    // Drops the records whose object is gone.
    void dropGone();
    void raiseStep();
    // Every object back at its noted place, then each walked to its new one.
    void walk();
    std::vector<Record> walkRecords;  // the records a walk goes through, as they stood when it began
    // Whether a loop may take one more turn of the run's budget.
    bool turn();
};
