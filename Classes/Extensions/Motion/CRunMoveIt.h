// The move-it object: objects put in its queue are sent by a move action to one point, in equal
// integer steps, one step a tick, at a speed or in a number of ticks; each raises the arrival event
// when it gets there.
//
// Moves and the queue hold their objects by fixed value and find them again at every use: a
// destroyed object is never reached, and a newer object in its slot never answers for it. A walk of
// the moves survives the arrival events it raises, which may stop, start or restart moves, or step
// them again (action 8).
//
// A move that ends or is stopped is only marked gone, and the list closes up in one pass when the
// outermost walk returns or an index is asked for, so any number of arrivals and stops in a tick
// cost one pass; an index by fixed value finds an object's move at once.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CRunExtension.h"

class CObject;

class CRunMoveIt : public CRunExtension {
public:
    // One object being moved.
    struct Item {
        int32_t fixed = 0;  // the object's fixed value
        int32_t sourceX = 0, sourceY = 0;
        int32_t destX = 0, destY = 0;
        int32_t cycles = 1;  // steps of the move, at least 1
        int32_t step = 0;    // steps done
        bool gone = false;   // ended or stopped: dropped when the list closes up
    };

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Restarts every move of the object from where it stands, or appends one when it has none.
    void moveObject(CObject* o, int32_t x, int32_t y, int32_t count);
    // One step of every move, in order (action 8 and each tick).
    void doMoveStep();
    // The position of step `step` of `cycles` from source to dest, in wrapping 32-bit integers.
    static int32_t stepPosition(int32_t source, int32_t dest, int32_t step, int32_t cycles);
    // The angle (0 right, counter-clockwise, plus 360) and the 32-direction of a way, not reduced.
    static int32_t wayAngle(const Item& item);
    static int32_t wayDirection(const Item& item);

    // The live object of a fixed value, else null.
    CObject* live(int32_t fixed) const;

    // The moves in progress, in the order they began, closed up first.
    const std::vector<Item>& moves();
    // The number of moves in progress.
    size_t moveCount() const { return movingObjects.size() - goneCount; }

    std::vector<int32_t> queue;       // fixed values waiting for the next move action
    bool hasTriggered = false;        // a move has ended
    int32_t triggeredFixed = 0;       // the fixed value of the object whose move ended last

private:
    std::vector<Item> movingObjects;  // moves, in the order they began, gone ones among them
    size_t goneCount = 0;             // the gone moves in the list
    std::unordered_map<int32_t, size_t> byFixed;  // each object's move, by its place in the list
    // Drops the gone moves, keeping every running walk on the item it would visit next.
    void closeUp();
    // The first item of the fixed value, or of the index; null when none.
    Item* itemFromFixed(int32_t fixed);
    Item* itemFromIndex(int32_t index);
    // Marks item k (a place in the list) gone.
    void removeAt(size_t k);
    void removeFixed(int32_t fixed);
    void removeAll();
    CValue* itemAnswer(const Item* item, int32_t what);
    // The walks running, innermost last: each the next index it visits and the end it stops at.
    struct Walk {
        size_t next, end;
    };
    std::vector<Walk*> walks;
};
