// The multiple touch object ("MultipleTouch"): follows up to ten touches on the game view. It is
// its application's touch receiver while it lives; the application replays each tick's touches to
// it after the on-screen joystick has taken the ones it wants. Each slot keeps its touch's current
// position, its origin and its last dragged position; touch events raise the object's conditions
// at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "CRunExtension.h"
#include "CTouch.h"

class CRunApp;

class CRunMultipleTouch : public CRunExtension, public ITouches {
public:
    static constexpr int32_t SLOTS = 10;
    enum : int32_t { CND_NEWTOUCH = 0, CND_ENDTOUCH, CND_ANYNEW, CND_ANYEND, CND_MOVED, CND_ACTIVE };
    enum : int32_t { ACT_SETORIGINX = 0, ACT_SETORIGINY = 1 };

    int32_t getNumberOfConditions() override { return 6; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    bool touchBegan(const CTouch& touch) override;
    void touchMoved(const CTouch& touch) override;
    void touchEnded(const CTouch& touch) override;
    void touchCancelled(const CTouch& touch) override { touchEnded(touch); }
    void resetTouches() override;

    // The slot holding the touch, or -1.
    int32_t slotOf(int64_t identifier) const;
    int32_t touchCount() const;
    // Expressions 8 to 11 of a slot: the drag in 64 bits, its angle and its length.
    int64_t dragDX(int32_t slot) const;
    int64_t dragDY(int32_t slot) const;
    int32_t dragAngle(int32_t slot) const;
    int32_t dragDistance(int32_t slot) const;

    std::array<std::optional<int64_t>, SLOTS> touches{};
    std::array<int32_t, SLOTS> touchesX{}, touchesY{}, startX{}, startY{}, dragX{}, dragY{};
    std::array<int32_t, SLOTS> touchesNew{}, touchesEnd{};
    int32_t newTouchCount = -1, endTouchCount = -1, movedTouchCount = -1;
    int32_t lastTouch = -1, lastNewTouch = -1, lastEndTouch = -1;

private:
    void endSlot(int32_t slot);
    int32_t eventCount() const;
    CRunApp* app = nullptr;  // where the object is registered (plain reference)
};
