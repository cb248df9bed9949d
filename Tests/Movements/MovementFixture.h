// A running frame of the playfield fixture whose object types carry movement definitions, with a
// recording double of the event program's trigger entry: it notes each object event the collision
// pass raises, with the current parameter, and may act on it as an event's actions would.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CEventProgram.h"
#include "CMoveDef.h"
#include "CMoveDefList.h"
#include "CObjectCommon.h"
#include "CPlayfieldParts.h"
#include "../Run/PlayfieldFixture.h"

namespace movetest {

// These three together are the default object flags in objectType, so a type made without explicit
// flags has a movement, an animation and a sprite.
constexpr uint32_t MOVES = 0x10, ANIMATES = 0x20, SPRITES = 0x200;
constexpr uint16_t VISIBLE = 0x8;
// Limit flags of an object type: test the frame edges, the background, the other objects; and the
// flag that makes its sprite take part in collisions.
constexpr int16_t BORDERS = 0x400, BACKGROUND = 0x200, OBJECTS = 0x80, COLLIDES = 0x100;

// A snapshot taken when the event is raised. The object pointer is borrowed, so it must not be
// followed once the frame has deleted that object.
struct RaisedEvent {
    CObject* object;
    int32_t number;  // the condition number, high 16 bits of the code
    int16_t type;    // the low 16 bits
    int32_t param;
    int32_t firstObject;
};

struct RecordingTriggers : CPlayfieldParts {
    std::vector<RaisedEvent> raised;
    // Empty by default, in which case events are only recorded. A test sets it to play the part of
    // an event's actions, such as stopping or replacing the movement in the middle of a move.
    std::function<void(CRun&, CObject*, int32_t)> onEvent;
    void handle_Event(CRun& run, CObject* ho, int32_t code) override {
        CEventProgram* program = run.rhEvtProg;
        // Set before the callback, so that whatever onEvent calls finds the current code in the
        // program, as an action would.
        program->rhCurCode = code;
        // Recorded before onEvent runs, so the entry keeps the parameter and first object as they
        // were on arrival even if the callback changes them. The shift keeps the sign: code
        // 0xFFF20002 splits into number -14 and type 2.
        raised.push_back({ho, code >> 16, static_cast<int16_t>(code & 0xFFFF), program->rhCurParam[0],
                          program->rh1stObjectNumber});
        // Calling an empty std::function throws, hence the test.
        if (onEvent) onEvent(run, ho, code);
    }
};

// The limits are offsets from the object's starting position: dx -50 and fx 50 for an object
// created at x 100 let it travel from 50 to 150. With moveAtStart 0 it ignores the pointer until
// its movement is started.
inline std::unique_ptr<CMoveDef> mouseDefinition(int dx, int fx, int dy, int fy, int moveAtStart = 1, int options = 0) {
    auto def = std::make_unique<CMoveDefMouse>();
    def->setData(CMoveDef::MVTYPE_MOUSE, 1, static_cast<uint8_t>(moveAtStart), 0, static_cast<uint8_t>(options));
    def->mmDx = static_cast<int16_t>(dx), def->mmFx = static_cast<int16_t>(fx);
    def->mmDy = static_cast<int16_t>(dy), def->mmFy = static_cast<int16_t>(fy);
    return def;
}

// Bit n of dirMask allows starting direction n, so 1 << 16 starts in direction 16; with several
// bits set, one is drawn at random. The mask counts only when the object is created with direction
// -1.
inline std::unique_ptr<CMoveDef> plainDefinition(int kind, int32_t dirMask = 0) {
    auto def = CMoveDefList::create(static_cast<int16_t>(kind));
    def->setData(static_cast<int16_t>(kind), 0, 1, dirMask, 0);
    return def;
}

// Returns the concrete type, so a test can still adjust fields before handing it to only(). dirs
// is unsigned so that 0xFFFFFFFF, all 32 directions, can be passed; the cast keeps every bit.
inline std::unique_ptr<CMoveDefGeneric> genericDefinition(int speed, int acc, int dec, uint32_t dirs) {
    auto def = std::make_unique<CMoveDefGeneric>();
    def->setData(CMoveDef::MVTYPE_GENERIC, 1, 1, 0, 0);
    def->mgSpeed = static_cast<int16_t>(speed), def->mgAcc = static_cast<int16_t>(acc);
    def->mgDec = static_cast<int16_t>(dec), def->mgDir = static_cast<int32_t>(dirs);
    return def;
}

// The arguments are plain ints for easy calls but are stored in 16 bits, so values must fit that
// range.
inline std::unique_ptr<CMoveDefRace> raceDefinition(int speed, int acc, int dec, int rot, int angles, int okReverse) {
    auto def = std::make_unique<CMoveDefRace>();
    def->setData(CMoveDef::MVTYPE_RACE, 1, 1, 0, 0);
    def->mrSpeed = static_cast<int16_t>(speed), def->mrAcc = static_cast<int16_t>(acc);
    def->mrDec = static_cast<int16_t>(dec), def->mrRot = static_cast<int16_t>(rot);
    def->mrAngles = static_cast<int16_t>(angles), def->mrOkReverse = static_cast<int16_t>(okReverse);
    return def;
}

inline std::unique_ptr<CMoveDefBall> ballDefinition(int speed, int randomBounce, int angles, int security,
                                                    int decelerate = 0) {
    auto def = std::make_unique<CMoveDefBall>();
    def->setData(CMoveDef::MVTYPE_BALL, 0, 1, 0, 0);
    def->mbSpeed = static_cast<int16_t>(speed), def->mbBounce = static_cast<int16_t>(randomBounce);
    def->mbAngles = static_cast<int16_t>(angles), def->mbSecurity = static_cast<int16_t>(security);
    def->mbDecelerate = static_cast<int16_t>(decelerate);
    return def;
}

// The fields are independent: length is stored as given and dir is not checked against dx and dy,
// so the caller keeps them consistent. A null name leaves the step unnamed.
struct Step {
    int speed, dir, dx, dy, length, pause = 0;
    const char16_t* name = nullptr;
};

// A path of straight steps; each step's unit vector is worked out from its displacement.
inline std::unique_ptr<CMoveDefPath> pathDefinition(const std::vector<Step>& steps, int loop = 0, int repos = 0,
                                                    int reverse = 0) {
    auto def = std::make_unique<CMoveDefPath>();
    def->setData(CMoveDef::MVTYPE_TAPED, 0, 1, 0, 0);
    // The count is stored apart from the vector and has to equal the number of steps pushed below.
    def->mtNumber = static_cast<int16_t>(steps.size());
    def->mtMinSpeed = 0, def->mtMaxSpeed = 100;
    def->mtLoop = static_cast<uint8_t>(loop), def->mtRepos = static_cast<uint8_t>(repos);
    def->mtReverse = static_cast<uint8_t>(reverse);
    for (const Step& s : steps) {
        auto step = std::make_unique<CPathStep>();
        step->mdSpeed = static_cast<uint8_t>(s.speed), step->mdDir = static_cast<uint8_t>(s.dir);
        step->mdDx = static_cast<int16_t>(s.dx), step->mdDy = static_cast<int16_t>(s.dy);
        int length = s.dx != 0 ? (s.dx < 0 ? -s.dx : s.dx) : (s.dy < 0 ? -s.dy : s.dy);
        // A step without displacement, such as a mere pause, keeps the default cosine and sine;
        // dividing here would be a division by zero.
        if (length != 0) {
            step->mdCosinus = static_cast<int16_t>(s.dx * 16384 / length);
            step->mdSinus = static_cast<int16_t>(s.dy * 16384 / length);
        }
        step->mdLength = static_cast<int16_t>(s.length);
        step->mdPause = static_cast<int16_t>(s.pause);
        // The text is copied, so the step does not depend on the caller's string.
        if (s.name != nullptr) step->mdName = std::make_unique<std::u16string>(s.name);
        def->steps.push_back(std::move(step));
    }
    return def;
}

inline std::unique_ptr<CMoveDefPlatform> platformDefinition(int speed, int acc, int dec, int jumpControl, int gravity,
                                                            int jump) {
    auto def = std::make_unique<CMoveDefPlatform>();
    def->setData(CMoveDef::MVTYPE_PLATFORM, 1, 1, 0, 0);
    def->mpSpeed = static_cast<int16_t>(speed), def->mpAcc = static_cast<int16_t>(acc);
    def->mpDec = static_cast<int16_t>(dec), def->mpJumpControl = static_cast<int16_t>(jumpControl);
    def->mpGravity = static_cast<int16_t>(gravity), def->mpJump = static_cast<int16_t>(jump);
    return def;
}

// Wraps one definition as the list objectType takes. A braced list would not compile, since its
// elements are copied and a unique_ptr can't be; the template lets each builder's derived pointer
// convert to the base.
template <typename Def>
std::vector<std::unique_ptr<CMoveDef>> only(std::unique_ptr<Def> def) {
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(std::move(def));
    return defs;
}

// The calls go in a fixed order: objectType for every type, start, limits for the types that need
// them, then create. Running a movement afterwards fills triggers.raised.
struct MovementFrame : PlayfieldFixture {
    RecordingTriggers triggers;
    CEventProgram program{nullptr};

    explicit MovementFrame(int w = 640, int h = 480, int layers = 1) : PlayfieldFixture(w, h, w, h, layers) {}
    ~MovementFrame() {
        // The objects go while the recording double is still attached, then the run lets go of it.
        // Both must happen here, because triggers and program are destroyed before the base
        // fixture.
        run->killFrameObjects();
        run->setParts(nullptr);
    }

    // An object type of the kind whose definition has these movements.
    int16_t objectType(std::vector<std::unique_ptr<CMoveDef>> movements, uint32_t oeFlags = MOVES | ANIMATES | SPRITES,
                       int16_t kind = 2) {
        auto oc = std::make_unique<CObjectCommon>();
        oc->ocOEFlags = oeFlags;
        oc->ocFlags2 = VISIBLE;
        // With no movements ocMovements stays null, and the object gets a static movement in
        // direction 0.
        if (!movements.empty()) {
            oc->ocMovements = std::make_unique<CMoveDefList>();
            oc->ocMovements->moveList = std::move(movements);
            // Counted from the list, as the parameter has just been moved from.
            oc->ocMovements->nMovements = static_cast<int32_t>(oc->ocMovements->moveList.size());
        }
        return addOI(kind, std::move(oc));
    }
    // Once every type is there: the run header, the object types and the recording double.
    void start() {
        run->allocRunHeader();
        run->prepareFrame();
        // The run keeps plain pointers to these two members, so it must not outlive them in use.
        run->rhEvtProg = &program;
        run->setParts(&triggers);
    }
    // Searches by handle, skipping empty slots. An unknown handle yields the first entry, so the
    // list must not be empty. It works only after start().
    CObjInfo& info(int16_t oi) {
        for (auto& i : run->rhOiList)
            if (i && i->oilOi == oi) return *i;
        return *run->rhOiList.front();
    }
    // Limits and collision list of a type, as linking would leave them (before its objects exist).
    void limits(int16_t oi, int16_t flags, std::vector<int16_t> collidesWith = {}, std::vector<int16_t> obstacles = {}) {
        CObjInfo& i = info(oi);
        i.oilLimitFlags = flags;
        if (!collidesWith.empty()) {
            // Two numbers per type, its handle and its index in rhOiList, then a closing pair of
            // -1. One type with handle 7 at index 1 gives 7, 1, -1, -1. Each handle must occur
            // exactly once in rhOiList for the pairs to line up and fit.
            i.oilColList = std::make_unique<int16_t[]>(collidesWith.size() * 2 + 2);
            size_t p = 0;
            for (int16_t other : collidesWith) {
                i.oilColList[p++] = other;
                for (size_t k = 0; k < run->rhOiList.size(); k++)
                    if (run->rhOiList[k] && run->rhOiList[k]->oilOi == other) i.oilColList[p++] = static_cast<int16_t>(k);
            }
            i.oilColList[p] = i.oilColList[p + 1] = -1;
        }
        if (!obstacles.empty()) {
            // All types share one buffer, and each keeps the offset of its own run, which ends in
            // -1. Two types with one obstacle each, in an empty buffer, start at 0 and 2. An
            // offset stays valid when the vector grows.
            i.oilLimitList = static_cast<int32_t>(program.limitBuffer.size());
            program.limitBuffer.insert(program.limitBuffer.end(), obstacles.begin(), obstacles.end());
            program.limitBuffer.push_back(-1);
        } else {
            // Marks a type without an obstacle list, also replacing one set by an earlier call.
            i.oilLimitList = -1;
        }
    }
    // An object at (x, y), direction dir (-1: from its definition), showing the image when given.
    CObject* create(int16_t oi, int x, int y, int layerIndex = 0, int16_t image = -1, int dir = 0) {
        // A negative result means no object was created, and the caller gets null.
        int32_t n = run->f_CreateObject(-1, oi, x, y, dir, 0, layerIndex, -1);
        CObject* ho = n >= 0 ? run->rhObjectList[static_cast<size_t>(n)] : nullptr;
        if (ho != nullptr && image >= 0) show(ho, image);
        return ho;
    }
    void show(CObject* ho, int16_t image) {
        ho->roc->rcImage = image;
        // The box follows the image, so setting rcImage alone would leave collisions using the old
        // size.
        ho->setBoxFromImage(image);
        ho->roc->rcChanged = 1;
        ho->modif();
    }
    // A box for an object without an image.
    static void box(CObject* ho, int w, int h, int xSpot = 0, int ySpot = 0) {
        ho->hoImgWidth = w, ho->hoImgHeight = h, ho->hoImgXSpot = xSpot, ho->hoImgYSpot = ySpot;
    }
    // The condition numbers in the order raised, for comparing a whole tick at once: a single
    // collision with another object gives {-14}.
    std::vector<int32_t> numbers() const {
        std::vector<int32_t> n;
        for (const RaisedEvent& e : triggers.raised) n.push_back(e.number);
        return n;
    }
};

}  // namespace movetest
