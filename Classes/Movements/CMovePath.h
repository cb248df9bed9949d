// The path movement (kind 5): the object follows the straight steps of its definition, each with
// its own speed, direction and length, joined by nodes that may have a name and a pause. At the end
// it stops, starts again from the first step (optionally from its start position) or runs the path
// backwards. Reaching a node and the end raise the object's events; actions send it to a named node
// or onto a named node's step, reverse, stop and start it and change its speed.
#pragma once

#include <memory>
#include <string>

#include "CMove.h"

class CMoveDefPath;
class CPathStep;

class CMovePath : public CMove {
public:
    static constexpr int32_t CND_NODE = -20, CND_NAMEDNODE = -35, CND_ENDOFPATH = -21;

    void initMovement(CObject* ho, const CMoveDef* def) override;
    void kill() override { freeMTNode(); }
    void move() override;
    void stop() override;
    void start() override;
    void reverse() override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void setSpeed(int32_t speed) override;
    void setMaxSpeed(int32_t speed) override { setSpeed(speed); }

    // Advances by d (16.16 pixels) along the current step; true when an event acted on the movement
    // or the path ended.
    bool mtMove(int32_t d);
    void mtGoAvant(int32_t step) { enterStep(step, false); }
    void mtGoArriere(int32_t step) { enterStep(step, true); }
    void mtBranche();
    void mtMessages();
    bool mtTheEnd();
    void mtReposAtEnd();
    void mtBranchNode(const std::u16string& name);
    void mtGotoNode(const std::u16string& name);
    void freeMTNode() { MT_GotoNode.reset(); }

    int32_t MT_Speed = 0;
    int32_t MT_Sinus = 0, MT_Cosinus = 0;  // x 16384, negated backwards
    int32_t MT_Longueur = 0;
    int32_t MT_XOrigin = 0, MT_YOrigin = 0;
    int32_t MT_XDest = 0, MT_YDest = 0;
    int32_t MT_MoveNumber = 0;
    uint8_t MT_Direction = 0;  // 1 backwards
    const CMoveDefPath* MT_Movement = nullptr;
    int32_t MT_Calculs = 0;  // the distance covered along the step, 16.16 pixels
    int32_t MT_XStart = 0, MT_YStart = 0;
    int32_t MT_Pause = 0;  // milliseconds
    std::unique_ptr<std::u16string> MT_GotoNode;
    uint8_t MT_FlagBranch = 0;

private:
    // Enters step i from where the object stands, forwards or backwards; past the last step, stops.
    void enterStep(int32_t i, bool backwards);
    int32_t stepCount() const;
    const CPathStep* step(int32_t i) const;
    const std::u16string* nodeName(int32_t i) const;
    bool isGotoNode(const std::u16string* name) const;
    int32_t findNode(const std::u16string& name) const;
    void markNode(int32_t node);
    void raise(int32_t number);
    void shiftX(int32_t dx);
    void shiftY(int32_t dy);
    // Steps of no length finished one after the other in this tick: once every step of the path has
    // been finished so without any advance, the tick ends.
    int32_t emptySteps = 0;
};
