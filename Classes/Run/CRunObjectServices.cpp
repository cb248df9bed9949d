// Services of the run header on its objects: the players' score and lives objects, positions,
// hiding and showing, the objects under the touch point and the text look (font and colour) of objects.
#include <cstdint>

#include "CCounter.h"
#include "CExtension.h"
#include "CFontInfo.h"
#include "CLives.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CScore.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "CText.h"
#include "ObjectWalk.h"

namespace {

constexpr int16_t OBJ_TEXT = 3, OBJ_SCORE = 5, OBJ_LIVES = 6, OBJ_COUNTER = 7, OBJ_EXTENSION = 32;
constexpr int32_t PLAYERS = 4;
constexpr int32_t EVENT_NOMORELIVES = static_cast<int32_t>(0xFFFBFFF9);

// Subtracts as unsigned, so an overflow wraps round where a signed one would be undefined:
// INT32_MIN minus 1 gives INT32_MAX.
int32_t wrappedSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

template <typename Kind>
void setPlayerValue(CObject* ho, int32_t player, int32_t value) {
    auto* kind = dynamic_cast<Kind*>(ho);
    // The player index counts from 0 and rsPlayer from 1, so player 0 matches objects whose
    // rsPlayer is 1. An object without a value is left as it is.
    if (kind != nullptr && kind->rsPlayer == player + 1 && kind->rsValue) kind->rsValue->forceInt(value);
}

}  // namespace

// Brings the live objects of one type into line with a player's new value. The type and the player
// are tested separately: each object of the type is marked changed and refreshed, but only those
// of this player take the value.
void CRun::update_PlayerObjects(int32_t player, int16_t type, int32_t value) {
    forEachLiveObject(*this, [=](CObject* ho) {
        if (ho->hoType != type) return;
        if (type == OBJ_SCORE) setPlayerValue<CScore>(ho, player, value);
        if (type == OBJ_LIVES) setPlayerValue<CLives>(ho, player, value);
        if (ho->roc) ho->roc->rcChanged = 1;
        ho->modif();
    });
}

// Stores a player's new number of lives and shows it in the lives objects. An unchanged number
// returns early, which also keeps the no-more-lives event from being raised again: going from 1 to
// 0 queues it once, a second 0 does nothing.
void CRun::actPla_FinishLives(int32_t player, int32_t lives) {
    // Four players: any other index has no entry to change.
    if (rhApp == nullptr || player < 0 || player >= PLAYERS) return;
    int32_t* entries = rhApp->getLives();
    if (entries[player] == lives) return;
    if (lives == 0 && entries[player] != 0)
        parts->push_Event(*this, 0, EVENT_NOMORELIVES, 0, nullptr, static_cast<int16_t>(player));
    entries[player] = lives;
    update_PlayerObjects(player, OBJ_LIVES, lives);
}

// ---------------------------------------------------------------------------------------------
// Positions, hiding and showing

namespace {

// Without a movement: a new value is stored and marks the object changed and to be tested.
void storeChanged(CObject* ho, BoxCoordinate& coordinate, int32_t value) {
    // Setting the same coordinate again must not mark the object, or it would be refreshed and
    // tested for collisions for nothing.
    if (value == coordinate) return;
    coordinate = value;
    if (ho->roc) ho->roc->rcChanged = ho->roc->rcCheckCollides = 1;
}

}  // namespace

// An object with a movement leaves the new position to that movement, which may keep state of its
// own; only one without a movement has hoX written here.
void CRun::setXPosition(CObject* ho, int32_t x) {
    if (ho == nullptr) return;
    if (ho->rom)
        ho->rom->setXPosition(x);
    else
        storeChanged(ho, ho->hoX, x);
}

void CRun::setYPosition(CObject* ho, int32_t y) {
    if (ho == nullptr) return;
    if (ho->rom)
        ho->rom->setYPosition(y);
    else
        storeChanged(ho, ho->hoY, y);
}

// An object without a sprite part has nothing to hide. The shown flag is cleared along with the
// sprite part's own state, and a flash in progress ends, as it does in objectShow.
void CRun::objectHide(CObject* ho) {
    if (ho == nullptr || !ho->ros) return;
    ho->ros->obHide();
    ho->ros->rsFlags &= static_cast<uint16_t>(~CRSpr::RSFLAG_SHOWN);
    ho->ros->rsFlash = 0;
}

void CRun::objectShow(CObject* ho) {
    if (ho == nullptr || !ho->ros) return;
    ho->ros->obShow();
    ho->ros->rsFlags |= CRSpr::RSFLAG_SHOWN;
    ho->ros->rsFlash = 0;
}

// ---------------------------------------------------------------------------------------------
// The touch point

const std::vector<CObject*>& CRun::objectsUnderMouse() {
    // The list is a member used again by each call, so the returned reference shows the latest
    // call's result; copy it to keep it longer.
    mouseObjects.clear();
    int32_t x = wrappedSub(rh2MouseX, rhWindowX), y = wrappedSub(rh2MouseY, rhWindowY);
    if (spriteGen != nullptr) {
        // Each hit is handed back as the starting point for the next test, until no further sprite
        // lies under the point. The first call starts from null.
        for (CSprite* s = spriteGen->spriteCol_TestPoint(nullptr, -1, x, y, 0); s != nullptr;
             s = spriteGen->spriteCol_TestPoint(s, -1, x, y, 0)) {
            CObject* owner = s->sprExtraInfo;
            if (owner != nullptr && (owner->hoFlags & CObject::HOF_DESTROYED) == 0) mouseObjects.push_back(owner);
        }
    }
    // Objects with a real sprite belong to the sprite test above; leaving them out here keeps them
    // from being listed twice.
    constexpr uint16_t LEFT_OUT = CObject::HOF_DESTROYED | CObject::HOF_REALSPRITE | CObject::HOF_HIDDEN;
    forEachLiveObject(*this, [&](CObject* ho) {
        if ((ho->hoFlags & LEFT_OUT) != 0) return;
        // The box runs from the image's hot spot in 64 bits, so extreme positions cannot overflow.
        // The right and bottom edges are outside: hoX 100, spot 10, width 32 and window 0 cover x
        // from 90 to 121.
        int64_t left = int64_t{ho->hoX} - ho->hoImgXSpot - rhWindowX;
        int64_t top = int64_t{ho->hoY} - ho->hoImgYSpot - rhWindowY;
        if (x >= left && x < left + ho->hoImgWidth && y >= top && y < top + ho->hoImgHeight) mouseObjects.push_back(ho);
    });
    return mouseObjects;
}

// ---------------------------------------------------------------------------------------------
// Text look

namespace {

// Calls f with the object as its kind when it is a text, score, lives or counter object.
template <typename F>
void withTextKind(CObject* ho, F&& f) {
    auto call = [&](auto* kind) {
        if (kind != nullptr) f(*kind);
    };
    // A null object counts as type 0 and falls to the default, so callers need no null test.
    switch (ho != nullptr ? ho->hoType : 0) {
        case OBJ_TEXT: call(dynamic_cast<CText*>(ho)); break;
        case OBJ_SCORE: call(dynamic_cast<CScore*>(ho)); break;
        case OBJ_LIVES: call(dynamic_cast<CLives*>(ho)); break;
        case OBJ_COUNTER: call(dynamic_cast<CCounter*>(ho)); break;
        default: break;
    }
}

// The extension object of an extension host; null for the other kinds and a host without one.
CRunExtension* extensionOf(CObject* ho) {
    if (ho == nullptr || ho->hoType < OBJ_EXTENSION) return nullptr;
    auto* host = dynamic_cast<CExtension*>(ho);
    return host != nullptr ? host->ext.get() : nullptr;
}

}  // namespace

// Gives 0 for an object that is neither a text kind nor an extension host with its extension. The
// two lookups cover separate types, so at most one of them sets the colour.
int32_t CRun::getObjectTextColor(CObject* ho) {
    int32_t color = 0;
    withTextKind(ho, [&color](auto& kind) { color = kind.getFontColor(); });
    if (CRunExtension* ext = extensionOf(ho)) color = ext->getRunObjectTextColor();
    return color;
}

void CRun::setObjectTextColor(CObject* ho, int32_t color) {
    withTextKind(ho, [color](auto& kind) { kind.setFontColor(color); });
    if (CRunExtension* ext = extensionOf(ho)) ext->setRunObjectTextColor(color);
}

// The caller owns the returned font, a copy that later changes to the object do not reach. It is
// never null: an object without a font yields a default-constructed one.
std::unique_ptr<CFontInfo> CRun::getObjectFont(CObject* ho) {
    const CFontInfo* font = nullptr;
    withTextKind(ho, [&font](auto& kind) { font = kind.getFont(); });
    if (CRunExtension* ext = extensionOf(ho)) font = ext->getRunObjectFont();
    auto copy = std::make_unique<CFontInfo>();
    if (font != nullptr) copy->copy(*font);
    return copy;
}

void CRun::setObjectFont(CObject* ho, const CFontInfo* font, const CRect* rect) {
    withTextKind(ho, [&](auto& kind) { kind.setFont(font, rect); });
    if (CRunExtension* ext = extensionOf(ho)) ext->setRunObjectFont(font, rect);
}
