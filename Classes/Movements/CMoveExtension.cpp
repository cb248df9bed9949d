/*
 * Lets an owned extension object act as a movement: calls are passed on to it, and without one
 * they do nothing or answer 0. initWithObject() must come before initMovement(), which otherwise
 * stores the object and returns before the extension gets its data. The position and direction
 * setters mark the object as changed whatever the extension did, while move() and callMovement()
 * do so only on a reported or observed change.
 */
#include "CMoveExtension.h"

#include <algorithm>

#include "CFile.h"
#include "CMoveDef.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"

CMoveExtension::~CMoveExtension() {
    // A movement replaced by a switch is released without its object being destroyed: the extension
    // still leaves the records it shares with other objects.
    if (!killed && movement) movement->kill();
}

void CMoveExtension::initWithObject(std::unique_ptr<CRunMvtExtension> extension) {
    movement = std::move(extension);
    // The back pointer ties the extension to this wrapper, which owns it through the unique_ptr.
    if (movement) movement->mvt = this;
}

void CMoveExtension::changed() {
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcChanged = hoPtr->roc->rcCheckCollides = 1;
}

void CMoveExtension::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (!movement) return;
    const auto* ext = dynamic_cast<const CMoveDefExtension*>(def);
    const uint8_t* bytes = ext != nullptr ? ext->data.data() : nullptr;
    int32_t length = ext != nullptr ? static_cast<int32_t>(ext->data.size()) : 0;
    // A definition of another kind leaves a null pointer and length 0, and initialize() runs only
    // if a reader comes back.
    std::unique_ptr<CFile> file = CFile::initWithBytes(bytes, length);
    if (file) {
        const CRun* run = ho != nullptr ? ho->hoAdRunHeader : nullptr;
        // The text mode is set before the extension receives the reader, since it affects how
        // strings are read.
        if (run != nullptr && run->rhApp != nullptr) file->setUnicode(run->rhApp->bUnicode);
        movement->initialize(*file);
    }
    changed();
}

void CMoveExtension::kill() {
    if (killed || !movement) return;
    // Set before the call, so that a nested kill() or the later destructor does not tell the
    // extension again.
    killed = true;
    movement->kill();
}

void CMoveExtension::move() {
    if (movement && movement->move() && hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcChanged = 1;
}

void CMoveExtension::stop() {
    if (movement) movement->stop(inOwnCollision());
}

void CMoveExtension::bounce() {
    if (movement) movement->bounce(inOwnCollision());
}

void CMoveExtension::start() {
    if (movement) movement->start();
}

void CMoveExtension::reverse() {
    if (movement) movement->reverse();
}

void CMoveExtension::setSpeed(int32_t speed) {
    if (movement) movement->setSpeed(speed);
}

void CMoveExtension::setMaxSpeed(int32_t speed) {
    if (movement) movement->setMaxSpeed(speed);
}

void CMoveExtension::setXPosition(int32_t x) {
    if (movement) movement->setXPosition(x);
    changed();
}

void CMoveExtension::setYPosition(int32_t y) {
    if (movement) movement->setYPosition(y);
    changed();
}

void CMoveExtension::setDir(int32_t dir) {
    if (movement) movement->setDir(dir);
    changed();
}

void CMoveExtension::setAcc(int32_t acc) {
    CMove::setAcc(acc);
    // The value passed on is rmAcc as it stands after the base setter, not the raw argument;
    // setDec() does the same with rmDec.
    if (movement) movement->setAcc(rmAcc);
}

void CMoveExtension::setDec(int32_t dec) {
    CMove::setDec(dec);
    if (movement) movement->setDec(rmDec);
}

void CMoveExtension::setRotSpeed(int32_t speed) {
    // Held to 0..250, so 300 arrives as 250; setSpeed() and setMaxSpeed() pass their value
    // unclamped.
    if (movement) movement->setRotSpeed(std::clamp(speed, 0, 250));
}

void CMoveExtension::set8Dirs(int32_t dirs) {
    if (movement) movement->set8Dirs(dirs);
}

void CMoveExtension::setGravity(int32_t gravity) {
    if (movement) movement->setGravity(std::clamp(gravity, 0, 250));
}

int32_t CMoveExtension::getSpeed() { return movement ? movement->getSpeed() : 0; }
int32_t CMoveExtension::getAcc() { return movement ? movement->getAcceleration() : 0; }
int32_t CMoveExtension::getDec() { return movement ? movement->getDeceleration() : 0; }
int32_t CMoveExtension::getGravity() { return movement ? movement->getGravity() : 0; }

// An action that places or turns the object marks it, as the setters do, so that it is drawn and
// tested where it now stands even when its movement does not move it this tick.
double CMoveExtension::callMovement(int32_t action, double param) {
    // actionEntry() takes only the action number, so the parameter has to be stored here before
    // the call.
    callParam = param;
    if (!movement) return 0.0;
    if (hoPtr == nullptr || !hoPtr->roc) return movement->actionEntry(action);
    // Sampled before the action to be compared after it; an action that leaves all three alone
    // does not touch the flags.
    const int32_t x = hoPtr->hoX, y = hoPtr->hoY, dir = hoPtr->roc->rcDir;
    const double answer = movement->actionEntry(action);
    if (hoPtr->hoX != x || hoPtr->hoY != y || hoPtr->roc->rcDir != dir) changed();
    return answer;
}
