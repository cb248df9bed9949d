// The movement kind of an extension movement: it owns the extension, forwards the movement
// operations to it, keeps the object's change flags and carries the numbered action calls. An
// extension is told `kill` exactly once: when its object is destroyed, or when the wrapper is released
// after a switch to another movement.
#pragma once

#include <memory>

#include "CMove.h"
#include "CRunMvtExtension.h"

class CMoveExtension : public CMove {
public:
    CMoveExtension() = default;
    ~CMoveExtension() override;

    void initWithObject(std::unique_ptr<CRunMvtExtension> extension);
    void initMovement(CObject* ho, const CMoveDef* def) override;
    void kill() override;
    void move() override;
    void stop() override;
    void bounce() override;
    void start() override;
    void reverse() override;
    void setSpeed(int32_t speed) override;
    void setMaxSpeed(int32_t speed) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void setDir(int32_t dir) override;
    void setAcc(int32_t acc) override;
    void setDec(int32_t dec) override;
    void setRotSpeed(int32_t speed) override;
    void set8Dirs(int32_t dirs) override;
    void setGravity(int32_t gravity) override;
    int32_t getSpeed() override;
    int32_t getAcc() override;
    int32_t getDec() override;
    int32_t getGravity() override;
    double callMovement(int32_t action, double param) override;

    CRunMvtExtension* extension() const { return movement.get(); }

    std::unique_ptr<CRunMvtExtension> movement;
    double callParam = 0.0;

private:
    void changed();
    bool killed = false;
};
