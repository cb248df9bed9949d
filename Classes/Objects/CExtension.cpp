/*
 * Connects an object of the running program to its extension object, ext. initWithType loads ext
 * and has to come before initObject, which hands it the stored data; afterwards handle runs it at
 * each tick, and drawing, masks, conditions, actions and expressions are forwarded to it.
 * handleSteps holds the parts to run and the stop mark, so the plain case costs one test and one
 * call. The other methods are services for an extension to use through its host.
 */
#include "CExtension.h"

#include "CCreateObjectInfo.h"
#include "CEventProgram.h"
#include "CExtLoader.h"
#include "CFile.h"
#include "CImageBank.h"
#include "CObjectCommon.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "ExpressionArguments.h"
#include "FileWriting.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {
constexpr uint32_t OEFLAG_BACKSAVE = 0x2;  // drawn into the level: a redraw redraws the level
constexpr int32_t MVTYPE_EXT = 14;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

CExtension::~CExtension() = default;

void CExtension::initWithType(int32_t type, CRun* run) {
    hoType = static_cast<int16_t>(type);
    hoAdRunHeader = run;
    CRunApp* app = run != nullptr ? run->rhApp : nullptr;
    CExtLoader* list = app != nullptr ? app->extLoader.get() : nullptr;
    // A missing loader leaves ext null, and the forwarding methods then do nothing or answer false
    // or null.
    ext.reset(list != nullptr ? list->loadRunObject(type) : nullptr);
    expressionArguments = list != nullptr ? list->getExpressionArguments(type) : std::string_view();
}

void CExtension::initObject(CObjectCommon* oc, CCreateObjectInfo* cob) {
    if (!ext) return;
    // The extension is given its host before createRunObject, so it can already use the host's
    // services while it reads its data.
    ext->initialize(this);
    std::unique_ptr<CFile> file;
    if (oc != nullptr && oc->ocExtension && oc->ocExtLength > 0) {
        file = CFile::initWithBytes(oc->ocExtension.get(), oc->ocExtLength);
        CRunApp* app = getApplication();
        file->setUnicode(app != nullptr && app->bUnicode);
    }
    privateData = oc != nullptr ? oc->ocPrivate : 0;
    // privateData is set before this call so that it can be read during creation. The reader is
    // null without stored data and is destroyed when initObject returns, so the extension must not
    // keep it.
    ext->createRunObject(file.get(), cob, oc != nullptr ? oc->ocVersion : 0);
    // Damage shows only after the extension has read its data; it is logged and the object stays.
    if (file && file->failed()) platform::logFormat("Extension data damaged: %@", textToUtf8(extensionName()));
}

// Only tells the extension to end; ext itself stays allocated until the host is destroyed or is
// given a type again.
bool CExtension::kill(bool fast) {
    if (ext) ext->destroyRunObject(fast);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Handling and drawing

void CExtension::handle() {
    // A host without parts, once noted, and not stopped, only calls its extension object: the
    // answer's bits are looked at when there are any.
    if (handleSteps == 0 && ext) [[likely]] {
        if (int32_t r = ext->handleRunObject(); r != 0) [[unlikely]]
            handleAnswer(r);
        return;
    }
    handleWithSteps();
}

void CExtension::handleAnswer(int32_t r) {
    // A nonzero handleSteps sends later ticks through handleWithSteps, which tests for the stop.
    if ((r & CRunExtension::REFLAG_ONESHOT) != 0) handleSteps |= STEP_STOPPED;
    if ((r & CRunExtension::REFLAG_DISPLAY) != 0) modif();
}

void CExtension::handleWithSteps() {
    // The parts exist as the definition's flags ask (0x200 the sprite part, 0x10 the movement, 0x20
    // the animation): the sprite part runs the others, else the movement animates, else the
    // animation runs alone.
    // Which parts there are is noted at the first tick, beside the extension object, so that a
    // host without parts reads nothing else.
    if ((handleSteps & STEPS_UNKNOWN) != 0)
        handleSteps = static_cast<uint8_t>((handleSteps & STEP_STOPPED) | (ros ? STEP_SPRITE : 0) |
                                           (rom ? STEP_MOVEMENT : 0) | (roa ? STEP_ANIMATION : 0) |
                                           (roc ? STEP_COMMON : 0));
    const uint8_t parts = handleSteps & STEP_PARTS;
    if ((parts & STEP_SPRITE) != 0) {
        // The bits were noted at the first tick and a part may be gone since, so its pointer is
        // tested again.
        if (ros) ros->handle();
    } else if ((parts & STEP_MOVEMENT) != 0) {
        if (rom) rom->move();
    } else if ((parts & STEP_ANIMATION) != 0) {
        if (roa) roa->animate();
    }
    int32_t r = 0;
    if (!handleStopped() && ext) {
        r = ext->handleRunObject();
        if ((r & CRunExtension::REFLAG_ONESHOT) != 0) handleSteps |= STEP_STOPPED;
    }
    // A change in the common part becomes the display bit, so one modif serves it and the
    // extension's own request, and a stopped extension is still redrawn.
    if ((parts & STEP_COMMON) != 0 && roc && roc->rcChanged) {
        roc->rcChanged = false;
        r |= CRunExtension::REFLAG_DISPLAY;
    }
    if ((r & CRunExtension::REFLAG_DISPLAY) != 0) modif();
}

// One way is taken, in this order: the sprite's routine, a redraw of the level for an object drawn
// into it, or the extension's own display. The last passes a null renderer, which displayRunObject
// has to accept.
void CExtension::modif() {
    if (ros) {
        ros->modifRoutine();
    } else if ((hoOEFlags & OEFLAG_BACKSAVE) != 0) {
        if (hoAdRunHeader != nullptr) hoAdRunHeader->modif_RedrawLevel(this);
    } else if (ext) {
        ext->displayRunObject(nullptr);
    }
}

void CExtension::getZoneInfos() {
    if (ext) ext->getZoneInfos();
}

void CExtension::draw(CRenderer* renderer) {
    if (!ext) return;
    // A surface offered by the extension is drawn at the object's rectangle in place of its own
    // display call; spriteDraw does not ask for one.
    if (ITexture* surface = ext->getRunObjectSurface()) {
        if (renderer != nullptr)
            renderer->renderImage(surface, hoRect.left, hoRect.top, hoRect.right - hoRect.left,
                                  hoRect.bottom - hoRect.top, 0, 0);
        return;
    }
    ext->displayRunObject(renderer);
}

CMask* CExtension::getCollisionMask(int32_t flags) { return ext ? ext->getRunObjectCollisionMask(flags) : nullptr; }

void CExtension::spriteDraw(CRenderer* renderer, CSprite*, CImageBank*, int32_t, int32_t) {
    if (ext) ext->displayRunObject(renderer);
}

CMask* CExtension::spriteGetMask() { return ext ? ext->getRunObjectCollisionMask(0) : nullptr; }

// ---------------------------------------------------------------------------------------------
// Events

bool CExtension::condition(int32_t num, CCndExtension* cnd) { return ext && ext->condition(num, cnd); }

void CExtension::action(int32_t num, CActExtension* act) {
    if (ext) ext->action(num, act);
}

CValue* CExtension::expression(int32_t num) { return ext ? ext->expression(num) : nullptr; }

CValue* CExtension::noParameter(CRun* rh) { return rh->getTempValue(0); }

// At the expression's own token the question is whether arguments follow it; at a later token,
// whether that token separates two arguments. A negative answer also clears expArgumentsLeft.
bool CExtension::anotherArgument(CRun* rh) {
    const tagEXP at = rh->rh4ExpToken;
    const bool another = at.p == expToken ? exparguments::argumentsFollow(rh, at)
                                          : exparguments::separatesArguments(rh, at);
    if (!another) expArgumentsLeft = 0;
    return another;
}

int32_t CExtension::getEventCount() const { return hoAdRunHeader != nullptr ? hoAdRunHeader->rh4EventCount : 0; }

// True for an event marked as a true event, or while the event count is still the stored one: a
// stored 12 holds at count 12 and no longer at 13.
bool CExtension::eventHoldsNow(int32_t storedCount) const {
    return (hoFlags & HOF_TRUEEVENT) != 0 || storedCount == getEventCount();
}

int32_t CExtension::getEventParam() const {
    CRun* rh = hoAdRunHeader;
    return rh != nullptr && rh->rhEvtProg != nullptr ? rh->rhEvtProg->rhCurParam[0] : 0;
}

// ---------------------------------------------------------------------------------------------
// Services

CRunApp* CExtension::getApplication() const { return hoAdRunHeader != nullptr ? hoAdRunHeader->rhApp : nullptr; }
CRunApp* CExtension::getRootApplication() const {
    CRunApp* app = getApplication();
    return app != nullptr ? app->rootApp() : nullptr;
}

void CExtension::placeAtCreation(const CCreateObjectInfo* cob) {
    if (cob == nullptr) return;
    setX(cob->cobX);
    setY(cob->cobY);
}

void CExtension::loadImageList(const int16_t* handles, int32_t count) {
    CRunApp* app = getApplication();
    if (app == nullptr || !app->imageBank || handles == nullptr || count <= 0) return;
    app->imageBank->loadImageList(handles, count);
}

CImage* CExtension::getImage(int16_t handle) {
    CRunApp* app = getApplication();
    return app != nullptr && app->imageBank ? app->imageBank->getImageFromHandle(handle) : nullptr;
}

double CExtension::callMovement(CObject* hoPtr, int32_t action, double param) {
    // The object needs the movement flag, both parts and an extension movement; otherwise the
    // answer is 0.0, which a movement may also give as a result.
    if (hoPtr == nullptr || (hoPtr->hoOEFlags & OEFLAG_MOVEMENTS) == 0 || !hoPtr->roc || !hoPtr->rom) return 0.0;
    if (hoPtr->roc->rcMovementType != MVTYPE_EXT || !hoPtr->rom->rmMovement) return 0.0;
    return hoPtr->rom->rmMovement->callMovement(action, param);
}

CValue* CExtension::callExpression(CObject* hoPtr, int32_t expression, int32_t param) {
    CExtension* other = hoPtr != nullptr ? hoPtr->extensionHost() : nullptr;
    if (other == nullptr) return nullptr;
    // The parameter travels in the other object's privateData, so it is set before the call. It
    // replaces the value stored at creation and is not restored.
    other->privateData = param;
    return other->expression(expression);
}

CObject* CExtension::getFirstObject() {
    objectCount = 0;
    objectNumber = 0;
    return getNextObject();
}

// objectCount is the next slot to look at, objectNumber the objects already returned. With slots
// A, empty, B and two objects, the calls give A, then B, then null without searching further. Both
// live in the host, so a second walk started inside the first disturbs it.
CObject* CExtension::getNextObject() {
    CRun* rh = hoAdRunHeader;
    if (rh == nullptr || objectNumber >= rh->rhNObjects) return nullptr;
    const auto size = static_cast<int32_t>(rh->rhObjectList.size());
    while (objectCount >= 0 && objectCount < size) {
        CObject* ho = rh->rhObjectList[static_cast<size_t>(objectCount)];
        objectCount++;
        if (ho != nullptr) {
            objectNumber++;
            return ho;
        }
    }
    return nullptr;
}

bool CExtension::saveFile(std::u16string_view name, std::span<const uint8_t> bytes, std::string* error) {
    CRunApp* app = getApplication();
    std::string path = app != nullptr ? app->getPathForWriting(name) : std::string();
    // No application or a refused name both end here with an empty path; error may be null when
    // the caller wants no text.
    if (path.empty()) {
        if (error != nullptr) *error = textToUtf8(name) + ": the name gives no path to write";
        return false;
    }
    return platform::writeFileWhole(path, bytes, error);
}

std::u16string CExtension::extensionName() const {
    CRunApp* app = getApplication();
    const CExtLoad* entry = app != nullptr && app->extLoader ? app->extLoader->getEntry(hoType) : nullptr;
    return entry != nullptr ? entry->name : std::u16string();
}

// The name comes from the object's information entry and is empty when there is none.
std::u16string CExtension::description() const {
    return hoOiList != nullptr && hoOiList->oilName ? *hoOiList->oilName : std::u16string();
}
