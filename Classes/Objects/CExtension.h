// The host of an extension object (object types 32 and up): a frame object the run header creates,
// moves, draws, pauses and destroys like any other, whose behaviour is its extension object's. It
// forwards the object operations to the extension object and offers it the engine's services:
// expression parameters, the parameter of the event being raised, images, the frame's objects,
// calls into extension movements, whole-file saving.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "CObject.h"
#include "CRunExtension.h"
#include "EventRecords.h"

class CImage;
class CRunApp;
class CValue;

class CExtension : public CObject {
public:
    CExtension() { hoExtensionHost = this; }
    ~CExtension() override;

    // Asks the application's extension list for the extension object of the type; ext stays null
    // when the type has none (the run header then drops the host).
    void initWithType(int32_t type, CRun* run);

    // The object operations, forwarded to the extension object.
    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    void handle() override;
    void modif() override;
    void display() override {}
    bool kill(bool fast) override;
    void getZoneInfos() override;
    void draw(CRenderer* renderer) override;
    CMask* getCollisionMask(int32_t flags) override;
    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;
    // The sprite is being freed: the extension object stays the host's until the host is destroyed.
    void spriteKill(CSprite* sprite) override {}
    CMask* spriteGetMask() override;

    bool condition(int32_t num, CCndExtension* cnd);
    void action(int32_t num, CActExtension* act);
    // A value the caller copies at once, or null for the integer 0.
    CValue* expression(int32_t num);

    // Services offered to the extension object.
    CRunApp* getApplication() const;
    // The application at the top of the sub-application parents (its own when it has none).
    CRunApp* getRootApplication() const;
    // Puts the object at its creation point (nothing without one), for the kinds that place
    // themselves.
    void placeAtCreation(const CCreateObjectInfo* cob);
    // Passes the image handles to the application's image bank: each is loaded, or its use counted.
    void loadImageList(const int16_t* handles, int32_t count);
    // The bank's image of the handle, null when it is not loaded.
    CImage* getImage(int16_t handle);
    // handleRunObject is called again from the next handle.
    void reHandle() { handleSteps &= static_cast<uint8_t>(~STEP_STOPPED); }
    // handleRunObject answered REFLAG_ONESHOT and has not been given reHandle since.
    bool handleStopped() const { return (handleSteps & STEP_STOPPED) != 0; }
    int32_t getExtUserData() const { return privateData; }
    void setExtUserData(int32_t data) { privateData = data; }
    // Does nothing.
    void addBackdrop(CImage* image, int32_t x, int32_t y, int32_t effect, int32_t effectParam, int32_t type,
                     int32_t layer) {}
    // The run's loop counter, raised by one at the end of each game loop.
    int32_t getEventCount() const;
    // Whether an event the object stored the loop counter of (getEventCount) holds now: it is being
    // raised (hoFlags 0x2) or it happened in this loop.
    bool eventHoldsNow(int32_t storedCount) const;
    // The next parameter of the expression being computed: the evaluator's own value for it, one of
    // its own for each parameter of the expression, readable (and writable) until the extension's
    // expression returns; a string kept longer is copied. Every parameter is read once, in order; a
    // read past the expression's count of arguments, or outside the object's own expression, answers
    // a temporary 0 and moves nothing. Each read raises the evaluator's position by one (the next
    // parameter is evaluated a slot higher); the routine dispatch puts it back when the expression
    // returns.
    CValue* getExpParam();
    // The parameter given with the condition being raised.
    int32_t getEventParam() const;
    // The result of the object's extension movement's numbered call; 0 when it has none.
    double callMovement(CObject* hoPtr, int32_t action, double param);
    // Another host's expression n, the parameter stored in its private data first; null when the
    // object is not an extension host.
    CValue* callExpression(CObject* hoPtr, int32_t expression, int32_t param);
    int32_t getExpressionParam() const { return privateData; }
    // The live objects of the frame, in table order, then null.
    CObject* getFirstObject();
    CObject* getNextObject();
    // Writes the file whole (a temporary name, then renamed) at the application's writing path of
    // the name; nothing is written, and the answer is false, when the name gives no path. On a
    // failure error (when given) tells why: the system's reason, or that the name gives no path.
    bool saveFile(std::u16string_view name, std::span<const uint8_t> bytes, std::string* error = nullptr);
    // The object's name from its definition.
    std::u16string description() const;

    // The extension's name in the application's list; empty when the type has no entry.
    std::u16string extensionName() const;

    // The host's own fields are few and kept together after the object's, so that a host takes
    // little more room than an object and handle reads the line of the host's end that holds the
    // extension object and the steps after it.
    // The extension object of the type, owned; released once, by the host's destruction.
    std::unique_ptr<CRunExtension> ext;
    // What handle does beside calling handleRunObject, as bits: the parts it runs, noted at its first
    // call (the run header makes them before), and the stop. 0, the common case, when it only calls
    // the extension object.
    static constexpr uint8_t STEP_SPRITE = 0x1, STEP_MOVEMENT = 0x2, STEP_ANIMATION = 0x4, STEP_COMMON = 0x8,
                             STEP_PARTS = 0xF,
                             STEP_STOPPED = 0x40,  // handleRunObject answered REFLAG_ONESHOT
                             STEPS_UNKNOWN = 0x80;
    uint8_t handleSteps = STEPS_UNKNOWN;
    int32_t privateData = 0;   // the definition's private value, then the user value
    int32_t objectCount = 0;   // next index of getNextObject in the object table
    int32_t objectNumber = 0;  // live objects answered so far
    // The extension's own token of the expression being computed (set by the routine dispatch), null
    // outside its expressions: getExpParam's first read steps past it.
    const uint8_t* expToken = nullptr;
    // The arguments of that expression not read yet (ARGUMENTS_UNKNOWN when its kind gives no count).
    static constexpr int16_t ARGUMENTS_UNKNOWN = -1;
    int16_t expArgumentsLeft = 0;
    // The argument counts of the kind's expressions (CExtMaker::expressionArguments).
    std::string_view expressionArguments;

private:
    // What a read that finds no parameter answers: a temporary 0.
    [[gnu::cold]] static CValue* noParameter(CRun* rh);
    // For an expression of unknown count: whether another argument follows the cursor (its own
    // token, or the ending token of the last argument read); none stops the reads.
    [[gnu::cold]] bool anotherArgument(CRun* rh);
    [[gnu::cold]] void handleAnswer(int32_t r);
    void handleWithSteps();
};

// The parameter reads are inlined into the extension's own code: its expressions make one per
// parameter, and the cases that read nothing go to one routine apart.
#include "CRun.h"

[[gnu::always_inline]] inline CValue* CExtension::getExpParam() {
    CRun* rh = hoAdRunHeader;
    if (rh == nullptr) return nullptr;
    // Outside the object's own expression there is nothing to read (the cursor may point into an
    // ended frame's program). Inside it, the cursor rests on the extension's own token before the
    // first read and on the ending token of the argument read last after it: a read steps past that
    // token, whatever its code, and evaluates up to the next ending token, which the next read (or,
    // after the last argument, the evaluator) steps past. Past the count the read answers 0.
    // A count left is only ever set inside the object's own expression.
    const int16_t left = expArgumentsLeft;
    if (left > 0) [[likely]]
        expArgumentsLeft = static_cast<int16_t>(left - 1);
    else if (left == 0 || expToken == nullptr || !anotherArgument(rh))
        return noParameter(rh);
    const tagEXP at = rh->rh4ExpToken;
    if (at.isEnd()) return noParameter(rh);  // a file with fewer arguments than the count
    rh->rh4ExpToken = at.next();
    // Parameter k is evaluated k slots above the extension's own, so that each keeps its value
    // until the expression returns (a stack too full for that stops the evaluation as any too deep
    // expression does): the evaluator gives the position back as it was, one higher for the next.
    CValue* value = rh->getExpression();
    rh->rh4PosPile++;
    return value;
}
