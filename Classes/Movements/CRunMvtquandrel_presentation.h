// A slide show: each object enters the frame at a numbered step, sliding in from a side or appearing
// at once, and may leave it at another step. Actions move the whole show one step forward or back,
// restart it or jump to its end; stepping past the last step can end the frame, stepping back
// before the first can return to the previous one. The show's state is one record shared by every
// object of this movement, kept in the run's storage.
#pragma once

#include <vector>

#include "CExtStorage.h"
#include "CRunMvtExtension.h"

class CRunMvtquandrel_presentation;

// The show shared by its members. It counts every member that joins and goes with the last one, so
// one member's destruction does not end the show for the others; but when the show steps back
// before its first step and so asks for the previous frame, the frame's end leaves the record, with
// no member, for the show of that frame, which then starts at its end.
class CGlobalPres : public CExtStorage {
public:
    static constexpr int32_t STORAGE_ID = 3;

    // Made ready for the show of frame `frame`, set up at its end.
    void keepForFrame(int32_t frame);

    int32_t count = 1;
    int32_t orderPosition = 0;
    int32_t finalOrder = -1;
    int32_t keyNext = 0, keyPrev = 0;
    bool reset = true;
    bool resetToEnd = false;
    bool autoControl = true, autoFrameJump = true, autoComplete = true;
    // The members in the order they joined; the record does not own them.
    std::vector<CRunMvtquandrel_presentation*> myList;
    // The frame whose show a record left without members waits for; -1 for a show under way.
    int32_t keptForFrame = -1;
};

class CRunMvtquandrel_presentation : public CRunMvtExtension {
public:
    // Effects of an entrance or an exit.
    enum Effect { NONE = 0, AT_ONCE = 1, BOTTOM = 2, LEFT = 3, RIGHT = 4, TOP = 5 };
    // Settings flags.
    static constexpr int32_t AUTO_CONTROL = 1, AUTO_FRAME_JUMP = 2, AUTO_COMPLETE = 4;

    void initialize(CFile& file) override;
    void kill() override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    double actionEntry(int32_t action) override;
    int32_t getSpeed() override { return finalExitX; }

    // Sets the object up for the show: its effects, speeds, start and end, and its place before it.
    void reset(CGlobalPres& record);
    // Puts the object where it stands at the show's end.
    void moveToEnd();
    void moveForward();
    void moveBack();
    // The show this movement belongs to, or null.
    CGlobalPres* record() const;

    int32_t m_dwEntranceType = 0, m_dwEntranceSpeed = 0, m_dwEntranceOrder = 0, m_dwExitType = 0,
            m_dwExitSpeed = 0, m_dwExitOrder = 0, m_dwFlagsGlobalSettings = 0;
    CObject* pLPHO = nullptr;
    int32_t initialX = 0, initialY = 0;
    int32_t startEntranceX = 0, startEntranceY = 0;
    int32_t entranceEffect = 0, entranceOrder = -1, entranceSpeed = 0;
    double entranceSpeedX = 0, entranceSpeedY = 0;
    int32_t finalExitX = 0, finalExitY = 0;
    int32_t exitEffect = 0, exitOrder = -1, exitSpeed = 0;
    double exitSpeedX = 0, exitSpeedY = 0;
    int32_t isMoving = 0;  // 0 still, 1 entering, 2 leaving

private:
    // The members that still move by their wrapper, in list order.
    static std::vector<CRunMvtquandrel_presentation*> members(const CGlobalPres& rec);
    // Puts the object at (x, y) and marks it changed.
    void place(int32_t x, int32_t y);
    // One tick of an entrance (toward the initial position) or an exit (toward its end).
    void slide(bool entering);
    bool member = false;
};
