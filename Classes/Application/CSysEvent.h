// System events queued during a tick and run by the run header after its game loop: a click queued
// by a touch.
#pragma once

#include <cstdint>

#include "CArrayList.h"

class CRun;

class CSysEvent {
public:
    virtual ~CSysEvent() = default;
    virtual void execute(CRun* rhPtr) {}
};

class CSysEventClick : public CSysEvent {
public:
    explicit CSysEventClick(int32_t tapCount) : clicks(tapCount) {}
    // Hands the tap count to the event program (2 is a double click).
    void execute(CRun* rhPtr) override;
    int32_t clicks = 0;
};

// The queue of system events: owns its items.
class CSysEventQueue {
public:
    CSysEventQueue() = default;
    ~CSysEventQueue() { list.clearRelease(); }
    CSysEventQueue(const CSysEventQueue&) = delete;
    CSysEventQueue& operator=(const CSysEventQueue&) = delete;
    void add(CSysEvent* event) { list.add(event); }
    // Runs every queued event in queue order, then empties the queue and releases its items.
    void executeAll(CRun* rhPtr);
    void clearRelease() { list.clearRelease(); }
    int32_t size() const { return list.size(); }
    CSysEvent* get(int32_t index) const { return list.get(index); }

    CArrayList<CSysEvent> list;
};
