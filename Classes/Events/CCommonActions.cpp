// Actions common to every object type from 2 up: position, movement, direction, animation,
// visibility, destruction, shuffling, alterable values, strings and flags, and shooting. Each acts on
// the one object the action iteration hands out for this run, and does nothing without one.
#include <algorithm>
#include <cstdint>
#include <string>

#include "CCommonRoutines.h"
#include "CommonRoutineSupport.h"
#include "CEventProgram.h"
#include "CLayer.h"
#include "CMoveBullet.h"
#include "CMovePath.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CText.h"
#include "CValue.h"
#include "PositionParam.h"

namespace commonroutines {
namespace {

constexpr int16_t PARAM_TIME_EXPRESSION = 22;  // also the plain expression of a number
constexpr int16_t PARAM_ANIMATION = 10;
constexpr int16_t PARAM_DIRECTION = 29;
constexpr int16_t PARAM_VALUE_EXPRESSION = 53;
constexpr int16_t PARAM_STRING_EXPRESSION = 62;
constexpr int32_t VALUES = 26, STRINGS = 10;
// The highest value index, VALUES - 1; actSpreadValue lowers larger computed indices to it.
constexpr int32_t MAX_SPREAD_NUMBER = 25;
constexpr int16_t OBJ_ACTIVE = 2, OBJ_TEXT = 3;
constexpr uint8_t TEXT_HIDDEN_AT_START = 0x04;
constexpr int32_t MVTYPE_PATH = 5, MVTYPE_BULLET = 13;
constexpr int32_t ANIMID_SHOOT = 6;
constexpr int16_t SHOOT_CREATION_FLAGS = 3;
// Shoot parameter data after the position record: level-object handle, object-info handle, four
// bytes not read, speed.
constexpr int SHOOT_LO = tagPPA::SIZE, SHOOT_OI = tagPPA::SIZE + 2, SHOOT_SPEED = tagPPA::SIZE + 8;
// A layer counts as shown when bit 0x10 is set and bit 0x20000 is clear, so one masked comparison
// tests both.
constexpr int32_t LAYER_SHOWN_MASK = 0x20010, LAYER_SHOWN = 0x10;

// A parameter given by its own code's data, or else by an expression.
int32_t numberOrExpression(CRun* rh, tagEVP p, int16_t dataCode) {
    if (!p) return 0;
    // A direction is stored as a 32-bit mask and the other kinds as a 16-bit number, hence the two
    // readers.
    if (p.evpCode() == dataCode) return dataCode == PARAM_DIRECTION ? intData(p) : shortData(p);
    return rh->get_EventExpressionInt(p);
}
// A direction: a mask (one of its directions at random) or an expression.
int32_t directionParam(CRun* rh, tagEVP p) {
    if (p && p.evpCode() == PARAM_DIRECTION) return rh->get_Direction(static_cast<uint32_t>(intData(p)));
    return numberOrExpression(rh, p, PARAM_DIRECTION);
}

// Null when the object, its movement part or the movement itself is missing, so callers need a
// single test.
CMove* movementOf(CObject* ho) { return ho != nullptr && ho->rom ? ho->rom->rmMovement.get() : nullptr; }
void changed(CObject* ho) {
    if (ho->roc) ho->roc->rcChanged = 1;
}

// The callback evaluates its own parameters, so an object without a movement causes no expression
// to be evaluated.
template <typename F>
void withMovement(tagEVT act, CRun* rh, F&& f) {
    if (CMove* m = movementOf(actionObject(act, rh))) f(*m);
}
// markChanged is passed as true by the actions that force or restore an animation, direction or
// frame, and as false by those that stop, start or alter the speed. The mark is set after the
// callback has run.
template <typename F>
void withAnimation(tagEVT act, CRun* rh, bool markChanged, F&& f) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr || !ho->roa) return;
    f(*ho->roa);
    if (markChanged) changed(ho);
}

// The alterable value an action names, or null.
CValue* valueOf(tagEVT act, CRun* rh, CObject* ho) {
    if (ho == nullptr || !ho->rov) return nullptr;
    tagEVP p = act.param(0);
    // The index is either computed by an expression or stored as a 16-bit number. Anything outside
    // 0..25 names no value and gives null, which makes the calling action do nothing.
    int32_t n = p && p.evpCode() == PARAM_VALUE_EXPRESSION ? rh->get_EventExpressionInt(p) : shortData(p);
    if (!p || n < 0 || n >= VALUES) return nullptr;
    return ho->rov->getValue(n);
}

// A flag action: bit (k AND 255), of which only the 32 first exist.
template <typename F>
void withFlag(tagEVT act, CRun* rh, F&& f) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    // The mask wraps the number, so 256 means bit 0 and -1 means 255. Results from 32 up are
    // refused, because shifting a 32-bit value that far is undefined.
    uint32_t bit = static_cast<uint32_t>(intParam(rh, act, 0)) & 255u;
    if (!ho->rov || bit >= 32) return;
    f(ho->rov->rvValueFlags, 1u << bit);
}

// Shared by hide, flash and the destroy action of some texts. It leaves rsFlash alone, so each
// caller decides whether flashing goes on.
void hideObject(CObject* ho) {
    if (!ho->ros) return;
    ho->ros->obHide();
    ho->ros->rsFlags &= static_cast<uint16_t>(~CRSpr::RSFLAG_SHOWN);
}

}  // namespace

// ---- Position and movement

void actSetX(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho != nullptr) CRun::setXPosition(ho, intParam(rh, act, 0));
}
void actSetY(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho != nullptr) CRun::setYPosition(ho, intParam(rh, act, 0));
}
void actStop(tagEVT act, CRun* rh) {
    withMovement(act, rh, [](CMove& m) { m.stop(); });
}
void actStart(tagEVT act, CRun* rh) {
    withMovement(act, rh, [](CMove& m) { m.start(); });
}
void actSetSpeed(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    // Goes through the movement part and not the movement itself, so unlike the maximum speed it
    // asks only for ho->rom.
    if (ho == nullptr || !ho->rom) return;
    ho->rom->setSpeed(intParam(rh, act, 0));
}
void actSetMaxSpeed(tagEVT act, CRun* rh) {
    withMovement(act, rh, [&](CMove& m) { m.setMaxSpeed(intParam(rh, act, 0)); });
}
void actBounce(tagEVT act, CRun* rh) {
    withMovement(act, rh, [](CMove& m) { m.bounce(); });
}
void actReverse(tagEVT act, CRun* rh) {
    withMovement(act, rh, [](CMove& m) { m.reverse(); });
}
// Branch at (46) and go to (48) a named node: only an object moving on a path steers by them.
template <typename F>
void withPathNode(tagEVT act, CRun* rh, F&& f) {
    CObject* ho = actionObject(act, rh);
    tagEVP name = act.param(0);
    // The type is tested before the cast, and the name is evaluated only once a path movement is
    // certain.
    if (ho == nullptr || !name || !ho->roc || ho->roc->rcMovementType != MVTYPE_PATH) return;
    auto* path = dynamic_cast<CMovePath*>(movementOf(ho));
    if (path == nullptr) return;
    f(*path, rh->get_EventExpressionString(name));
}
void actBranchNode(tagEVT act, CRun* rh) {
    withPathNode(act, rh, [](CMovePath& m, const std::u16string& n) { m.mtBranchNode(n); });
}
void actGotoNode(tagEVT act, CRun* rh) {
    withPathNode(act, rh, [](CMovePath& m, const std::u16string& n) { m.mtGotoNode(n); });
}
void actNextMovement(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho != nullptr && ho->rom) ho->rom->nextMovement(ho);
}
void actPreviousMovement(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho != nullptr && ho->rom) ho->rom->previousMovement(ho);
}
void actSelectMovement(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr || !ho->rom) return;
    tagEVP p = act.param(0);
    // The movement number comes from an expression or from a stored 16-bit value, depending on the
    // parameter code.
    ho->rom->selectMovement(ho, p && p.evpCode() == PARAM_TIME_EXPRESSION ? rh->get_EventExpressionInt(p) : shortData(p));
}
void actSetAcc(tagEVT act, CRun* rh) {
    withMovement(act, rh, [&](CMove& m) { m.setAcc(intParam(rh, act, 0)); });
}
void actSetDec(tagEVT act, CRun* rh) {
    withMovement(act, rh, [&](CMove& m) { m.setDec(intParam(rh, act, 0)); });
}
void actSetRotSpeed(tagEVT act, CRun* rh) {
    withMovement(act, rh, [&](CMove& m) { m.setRotSpeed(intParam(rh, act, 0)); });
}
void actSet8Dirs(tagEVT act, CRun* rh) {
    // The directions are read as raw 32-bit data; this parameter is never evaluated as an
    // expression.
    withMovement(act, rh, [&](CMove& m) { m.set8Dirs(intData(act.param(0))); });
}
void actSetGravity(tagEVT act, CRun* rh) {
    withMovement(act, rh, [&](CMove& m) { m.setGravity(intParam(rh, act, 0)); });
}

void actSetDir(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    // Wraps to the 32 directions, so 33 becomes 1 and -1 becomes 31. Without the mask an
    // equivalent direction would look new to the test below, which returns early to avoid marking
    // the object changed for nothing.
    int32_t d = directionParam(rh, act.param(0)) & 31;
    if (!ho->roc || d == ho->roc->rcDir) return;
    ho->roc->rcDir = d;
    ho->roc->rcChanged = 1;
    // The movement is told as well as rcDir, so that the two agree on the direction.
    if (CMove* m = movementOf(ho)) m->setDir(d);
    if (ho->hoType == OBJ_ACTIVE && ho->roa) ho->roa->animIn(false);
}

// ---- Animation

void actStopAnim(tagEVT act, CRun* rh) {
    withAnimation(act, rh, false, [](CRAni& a) { a.raAnimStopped = 1; });
}
void actStartAnim(tagEVT act, CRun* rh) {
    withAnimation(act, rh, false, [](CRAni& a) { a.raAnimStopped = 0; });
}
void actForceAnim(tagEVT act, CRun* rh) {
    withAnimation(act, rh, true, [&](CRAni& a) { a.animation_Force(numberOrExpression(rh, act.param(0), PARAM_ANIMATION)); });
}
void actForceAnimDir(tagEVT act, CRun* rh) {
    withAnimation(act, rh, true, [&](CRAni& a) { a.animDir_Force(directionParam(rh, act.param(0))); });
}
void actForceAnimSpeed(tagEVT act, CRun* rh) {
    withAnimation(act, rh, false, [&](CRAni& a) { a.animSpeed_Force(intParam(rh, act, 0)); });
}
void actRestoreAnim(tagEVT act, CRun* rh) {
    withAnimation(act, rh, true, [](CRAni& a) { a.animation_Restore(); });
}
void actRestoreAnimDir(tagEVT act, CRun* rh) {
    withAnimation(act, rh, true, [](CRAni& a) { a.animDir_Restore(); });
}
void actRestoreAnimSpeed(tagEVT act, CRun* rh) {
    withAnimation(act, rh, false, [](CRAni& a) { a.animSpeed_Restore(); });
}
void actForceFrame(tagEVT act, CRun* rh) {
    withAnimation(act, rh, true, [&](CRAni& a) { a.animFrame_Force(intParam(rh, act, 0)); });
}
void actRestoreFrame(tagEVT act, CRun* rh) {
    withAnimation(act, rh, true, [](CRAni& a) { a.animFrame_Restore(); });
}

// ---- Life and visibility

void actDestroy(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    if (ho->hoType == OBJ_TEXT) {
        auto* text = dynamic_cast<CText*>(ho);
        // A text with this bit is not destroyed but hidden and flagged HOF_HIDDEN, so the object
        // stays and can be shown again. Other texts go straight to destroy_Add without
        // init_Disappear.
        if (text != nullptr && (text->rsHidden & TEXT_HIDDEN_AT_START) != 0) {
            hideObject(ho);
            ho->hoFlags |= CObject::HOF_HIDDEN;
            return;
        }
        if ((ho->hoFlags & CObject::HOF_DESTROYED) != 0) return;
        ho->hoFlags |= CObject::HOF_DESTROYED;
        rh->destroy_Add(ho->hoNumber);
        return;
    }
    // The flag makes a second destroy of the same object do nothing, so it is handed on just once.
    // It is set before either route below is taken.
    if ((ho->hoFlags & CObject::HOF_DESTROYED) != 0) return;
    ho->hoFlags |= CObject::HOF_DESTROYED;
    // Objects with animations or sprites go through init_Disappear. The others have their call
    // routine cleared and are passed to destroy_Add at once.
    if ((ho->hoOEFlags & (CObject::OEFLAG_ANIMATIONS | CObject::OEFLAG_SPRITES)) != 0) {
        rh->init_Disappear(ho);
    } else {
        ho->hoCallRoutine = 0;
        rh->destroy_Add(ho->hoNumber);
    }
}

void actShuffle(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    // Only collects the object in the buffer; no position changes here.
    if (ho != nullptr && rh->rhEvtProg->rh2ShuffleBuffer) rh->rhEvtProg->rh2ShuffleBuffer->add(ho);
}

void actHide(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr || !ho->ros) return;
    hideObject(ho);
    // Cancels a flash started by actFlash, as actShow does too.
    ho->ros->rsFlash = 0;
}
void actShow(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr || !ho->ros) return;
    ho->ros->rsFlags |= CRSpr::RSFLAG_SHOWN;
    ho->ros->obShow();
    ho->ros->rsFlash = 0;
}
void actFlash(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr || !ho->ros) return;
    tagEVP p = act.param(0);
    int32_t time = p && p.evpCode() == PARAM_TIME_EXPRESSION ? rh->get_EventExpressionInt(p) : intData(p);
    // Flashing starts from the hidden state, with the counter at a full period. actHide and
    // actShow end it by setting rsFlash to 0.
    hideObject(ho);
    ho->ros->rsFlash = time;
    ho->ros->rsFlashCpt = time;
}

// ---- Alterable values, flags and strings

void actSetValue(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CValue* v = valueOf(act, rh, ho);
    tagEVP p = act.param(1);
    // The operand is evaluated only when the value exists, and after the index expression that
    // valueOf has already evaluated. Adding and subtracting follow the same order.
    if (v != nullptr && p) v->forceValue(*rh->get_EventExpressionAny(p));
}
void actAddValue(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CValue* v = valueOf(act, rh, ho);
    tagEVP p = act.param(1);
    if (v != nullptr && p) v->add(*rh->get_EventExpressionAny(p));
}
void actSubValue(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CValue* v = valueOf(act, rh, ho);
    tagEVP p = act.param(1);
    if (v != nullptr && p) v->sub(*rh->get_EventExpressionAny(p));
}

// Gives consecutive numbers to the objects the action runs over: a start of 10 with three objects
// gives 10, 11 and 12. The running number is kept in the action's own third parameter, which must
// have room for four bytes.
void actSpreadValue(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    tagEVP number = act.param(0), storage = act.param(2);
    if (!number || !storage || storage.dataSize() < 4) return;
    // A computed index above 25 is lowered to 25, so 40 writes the last value, while a stored
    // index that high is refused. Negative ones are refused in both forms.
    int32_t n = number.evpCode() == PARAM_VALUE_EXPRESSION
                    ? std::min(rh->get_EventExpressionInt(number), MAX_SPREAD_NUMBER)
                    : shortData(number);
    if (n < 0 || n >= VALUES) return;
    int32_t running;
    // The start expression is evaluated for the first object alone; later runs continue from the
    // stored number. The addition is unsigned so that passing the largest integer wraps instead of
    // being undefined.
    if (rh->rhEvtProg->rh2ActionLoopCount == 0) {
        running = intParam(rh, act, 1);
    } else {
        running = static_cast<int32_t>(static_cast<uint32_t>(storage.readInt(0)) + 1u);
    }
    // Saved before the test for values, so an object without any still uses up a number.
    storage.writeInt(0, running);
    if (ho->rov) ho->rov->getValue(n)->forceInt(running);
}

void actSetFlag(tagEVT act, CRun* rh) {
    withFlag(act, rh, [](uint32_t& flags, uint32_t bit) { flags |= bit; });
}
void actClearFlag(tagEVT act, CRun* rh) {
    withFlag(act, rh, [](uint32_t& flags, uint32_t bit) { flags &= ~bit; });
}
void actToggleFlag(tagEVT act, CRun* rh) {
    withFlag(act, rh, [](uint32_t& flags, uint32_t bit) { flags ^= bit; });
}

void actSetString(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    tagEVP number = act.param(0), text = act.param(1);
    if (ho == nullptr || !number || !text) return;
    // Same two forms of index as for values, but with the range 0..9. The text is evaluated after
    // the range test.
    int32_t n = number.evpCode() == PARAM_STRING_EXPRESSION ? rh->get_EventExpressionInt(number) : shortData(number);
    if (n < 0 || n >= STRINGS) return;
    std::u16string s = rh->get_EventExpressionString(text);
    if (ho->rov) ho->rov->setString(n, s);
}

// ---- Actions that take a position

void actSetPosition(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    tagEVP p = act.param(0);
    if (ho == nullptr || !p || p.dataSize() < tagPPA::SIZE) return;
    CPositionInfo info;
    // Both coordinates are resolved before either is set, so moving x cannot influence y when the
    // position depends on this object. If resolving fails the object does not move.
    if (!resolvePositionParam(rh, p.position(), 0, info)) return;
    CRun::setXPosition(ho, info.x);
    CRun::setYPosition(ho, info.y);
}

void actLookAt(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    tagEVP p = act.param(0);
    if (ho == nullptr || !p || p.dataSize() < tagPPA::SIZE) return;
    CPositionInfo info;
    if (!resolvePositionParam(rh, p.position(), 0, info)) return;
    auto delta = [](int32_t to, int32_t from) {
        // The subtraction is done in 64 bits and then limited: from -2000000000 to 2000000000 the
        // distance 4000000000 becomes 2147483647 and keeps its sign, which a wrapped result would
        // not.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, INT32_MIN, INT32_MAX));
    };
    int32_t d = CRun::get_DirFromPente(delta(info.x, ho->hoX), delta(info.y, ho->hoY)) & 31;
    if (!ho->roc || d == ho->roc->rcDir) return;
    ho->roc->rcDir = d;
    ho->roc->rcChanged = 1;
    if (CMove* m = movementOf(ho)) m->setDir(d);
}

void actShoot(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    tagEVP p = act.param(0);
    // The speed is the last field read, two bytes at SHOOT_SPEED, so this one size test also
    // covers the position record and both handles.
    if (ho == nullptr || !p || p.dataSize() < SHOOT_SPEED + 2) return;
    CPositionInfo info;
    // PPA_GETDIR is passed here because the shot uses info.dir. actShootToward leaves it out, as
    // it works out the direction from the two points.
    if (!resolvePositionParam(rh, p.position(), PPA_DIRINFRAME | PPA_GETDIR, info)) return;
    shootFrom(rh, ho, p, info.x, info.y, info.dir);
}

void actShootToward(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    tagEVP p = act.param(0), target = act.param(1);
    if (ho == nullptr || !p || p.dataSize() < SHOOT_SPEED + 2 || !target || target.dataSize() < tagPPA::SIZE) return;
    CPositionInfo start, to;
    if (!resolvePositionParam(rh, p.position(), PPA_DIRINFRAME, start)) return;
    if (!resolvePositionParam(rh, target.position(), 0, to)) return;
    auto delta = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
    };
    int32_t dir = CRun::get_DirFromPente(delta(to.x, start.x), delta(to.y, start.y));
    shootFrom(rh, ho, p, start.x, start.y, dir);
}

// ---- Shooting

void shootFrom(CRun* rh, CObject* shooter, tagEVP shoot, int32_t x, int32_t y, int32_t dir) {
    // Repeats the callers' checks, so it can be called directly with any shooter and parameter.
    if (shooter == nullptr || !shoot || shoot.dataSize() < SHOOT_SPEED + 2) return;
    int32_t n = rh->f_CreateObject(shoot.readShort(SHOOT_LO), shoot.readShort(SHOOT_OI), x, y, dir,
                                   SHOOT_CREATION_FLAGS, shooter->hoLayer, -1);
    // A negative or out-of-range number means no object was made, and the action ends without
    // playing the shooter's animation.
    if (n < 0 || static_cast<size_t>(n) >= rh->rhObjectList.size()) return;
    CObject* shot = rh->rhObjectList[static_cast<size_t>(n)];
    if (shot == nullptr) return;
    if (shot->roc) shot->roc->rcDir = dir;
    if (shot->rom) {
        // Gives the new object a bullet movement. The speed is written after this call and before
        // init2, which is also handed the shooter.
        shot->rom->initSimple(shot, MVTYPE_BULLET, false);
        if (shot->roc) shot->roc->rcSpeed = shoot.readShort(SHOOT_SPEED);
        if (CMoveBullet* bullet = shot->rom->bullet()) bullet->init2(shooter);
    }
    if ((shot->hoOEFlags & CObject::OEFLAG_SPRITES) != 0 && shot->ros && rh->rhFrame != nullptr) {
        int32_t layer = shot->hoLayer;
        if (layer >= 0 && static_cast<size_t>(layer) < rh->rhFrame->layers.size()) {
            const CLayer* l = rh->rhFrame->layers[static_cast<size_t>(layer)].get();
            // A projectile made on a layer that is not shown must be hidden too. Options 0x10
            // leave it visible; 0 and 0x20010 hide it.
            if (l != nullptr && (l->dwOptions & LAYER_SHOWN_MASK) != LAYER_SHOWN) shot->ros->obHide();
        }
    }
    // Joined as the create action joins what it makes: at the end kept from the previous one, so a
    // run of the action over many shooters does not walk the selection once per projectile.
    if (rh->rhEvtProg != nullptr) rh->rhEvtProg->evt_AddNewObject(shot);
    // A shooter without this animation keeps the one it is playing. The animation is forced first,
    // then limited to a single loop.
    if (shooter->roa && shooter->roa->anim_Exist(ANIMID_SHOOT)) {
        shooter->roa->animation_Force(ANIMID_SHOOT);
        shooter->roa->animation_OneLoop();
    }
}

}  // namespace commonroutines
