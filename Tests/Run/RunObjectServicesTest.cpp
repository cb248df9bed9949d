/*
 * Runs CRun's object services on small hand-built worlds: players' score and lives, hiding and
 * showing, the touch test, text colours and fonts, the reset of layers and the fast loop list. The
 * player tests need a real played application, because the run finds its objects there. The others
 * build a bare CRun and attach only the frame, sprite list or event program that the service
 * reads. Recording subclasses stand in for the event engine and the font owners, so a test sees
 * both the answer and the calls that led to it. Most checks go through tables of cases, and where
 * a table reuses its objects the state is set again before each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CBkd2.h"
#include "CCounter.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CFontInfo.h"
#include "CLOList.h"
#include "CLayer.h"
#include "CLives.h"
#include "CLoop.h"
#include "CPlayfieldParts.h"
#include "CQuestion.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CScore.h"
#include "CText.h"
#include "Display/SpriteTestSupport.h"
#include "Objects/ObjectTableFixtures.h"

using namespace objecttable;
namespace objtype = gvdwriter::objtype;

namespace {

// ---------------------------------------------------------------------------------------------
// Players' score and lives objects

constexpr int16_t SCORE = 1, LIVES = 2;

// Plays one frame holding two score and two lives objects. Members are destroyed in reverse order,
// so parts outlives the application whose run points to it.
class PlayerObjects : public ::testing::Test {
protected:
    // Records the events pushed to the program; the rest is the run's own.
    struct Parts : CPlayfieldParts {
        // One recorded push. The run and the object passed to push_Event are dropped, since the
        // tests compare numbers only.
        struct Pushed {
            int32_t kind, code, param;
            int16_t oi;
        };
        std::vector<Pushed> pushed;
        void push_Event(CRun&, int32_t kind, int32_t code, int32_t param, CObject*, int16_t oi) override {
            pushed.push_back({kind, code, param, oi});
        }
    };

    // Leaves every object unmarked, so that changed() later reports only what the test itself
    // caused.
    void SetUp() override {
        played = std::make_unique<PlayedApp>(
            std::vector<Type>{{SCORE, objtype::score, SPRITES, u"Score"}, {LIVES, objtype::lives, SPRITES, u"Lives"}},
            std::vector<FrameDescription>{frameOf({{10, SCORE, 0, 0, 0, 0, 0},
                                                   {11, SCORE, 0, 0, 0, 0, 0},
                                                   {12, LIVES, 0, 0, 0, 0, 0},
                                                   {13, LIVES, 0, 0, 0, 0, 0}})});
        // A failed assertion leaves SetUp here with run still null, which TearDown has to allow
        // for.
        ASSERT_NE(played->run, nullptr);
        run = played->run;
        run->setParts(&parts);
        // Objects 0 and 2 show player 1, objects 1 and 3 player 2.
        for (int i = 0; i < 4; i++) {
            // Object numbers follow the order of the frame's list. The players come out as 1, 2
            // for objects 0, 1 and as 3 - 1 = 2 for object 3.
            if (i < 2)
                score(i)->rsPlayer = static_cast<int16_t>(i + 1);
            else
                lives(i)->rsPlayer = static_cast<int16_t>(i - 1);
            // Starting may already have marked the objects, so the mark is cleared before the test
            // begins.
            played->object(i)->roc->rcChanged = 0;
        }
    }
    // GoogleTest calls this even after a fatal failure in SetUp, hence the null check. The run
    // must let go of the parts before the fixture is destroyed.
    void TearDown() override {
        if (run != nullptr) run->setParts(nullptr);
    }
    // The cast gives null when object n is of another kind, which the first test uses to check the
    // layout of the frame.
    CScore* score(int n) const { return dynamic_cast<CScore*>(played->object(n)); }
    CLives* lives(int n) const { return dynamic_cast<CLives*>(played->object(n)); }
    // Numbers of the objects marked as changed, in ascending order, so a result can be compared
    // directly with a literal list.
    std::vector<int> changed() const {
        std::vector<int> numbers;
        for (int i = 0; i < 4; i++)
            if (played->object(i)->roc->rcChanged != 0) numbers.push_back(i);
        return numbers;
    }

    Parts parts;
    std::unique_ptr<PlayedApp> played;
    CRun* run = nullptr;
};

TEST_F(PlayerObjects, AScoreChangeRedrawsEveryScoreAndSetsThePlayersOnly) {
    ASSERT_NE(score(0), nullptr);
    ASSERT_NE(lives(3), nullptr);
    // The player index counts from 0 while rsPlayer counts from 1, so index 1 reaches object 1.
    // Object 0 keeps its value 0 but is marked as well, because the mark goes to each object of
    // the kind whatever its player.
    run->update_PlayerObjects(1, 5, 120);
    EXPECT_EQ(score(0)->rsValue->getInt(), 0);
    EXPECT_EQ(score(1)->rsValue->getInt(), 120);
    EXPECT_EQ(changed(), (std::vector<int>{0, 1}));
}

TEST_F(PlayerObjects, LivesReachingZeroPushTheEventOnce) {
    // This points into the application's own table. Writing through it sets the starting values
    // without marking an object or pushing an event.
    int32_t* entries = played->app->getLives();
    entries[0] = 3;
    entries[1] = 0;
    // One call and its expected effect: the player index from 0, the new number of lives, whether
    // an event follows and which objects are marked.
    struct Step {
        int32_t player, lives;
        bool pushes;
        std::vector<int> changed;
    };
    // The steps depend on their order, as each starts from the lives the one before left. Player 0
    // goes 3, 3, 0, 0, 2, so only the second step crosses to 0 and pushes.
    const Step steps[] = {
        {0, 3, false, {}},      // the same value: nothing at all
        {0, 0, true, {2, 3}},   // 3 to 0
        {0, 0, false, {}},
        {0, 2, false, {2, 3}},  // from 0 upwards: no event
        {1, 0, false, {}},      // player 2 already has 0
        {4, 9, false, {}},      // no fifth player
        {-1, 9, false, {}},
    };
    for (const Step& s : steps) {
        // Marks from the step before would otherwise be counted again.
        for (int i = 0; i < 4; i++) played->object(i)->roc->rcChanged = 0;
        size_t before = parts.pushed.size();
        run->actPla_FinishLives(s.player, s.lives);
        EXPECT_EQ(parts.pushed.size(), before + (s.pushes ? 1 : 0)) << s.player << " " << s.lives;
        EXPECT_EQ(changed(), s.changed) << s.player << " " << s.lives;
    }
    ASSERT_EQ(parts.pushed.size(), 1u);
    EXPECT_EQ(parts.pushed[0].kind, 0);
    // The literal is too large for a signed 32-bit integer and is therefore unsigned. The cast
    // brings it to the type of the recorded code.
    EXPECT_EQ(parts.pushed[0].code, static_cast<int32_t>(0xFFFBFFF9));
    EXPECT_EQ(parts.pushed[0].oi, 0);
    // The calls with players 4 and -1 must have left the real entries alone: player 0 still has
    // the 2 of the fourth step.
    EXPECT_EQ(entries[0], 2);
    EXPECT_EQ(lives(2)->rsValue->getInt(), 2);
    EXPECT_EQ(lives(3)->rsValue->getInt(), 0);
}

// ---------------------------------------------------------------------------------------------
// Hiding and showing

TEST(RunObjectServices, HidingClearsAndShowingSetsTheShownFlagAndStopsFlashing) {
    // The hide and show functions receive only the object, so the run and its frame have to be
    // reachable through hoAdRunHeader.
    CRun run(nullptr);
    CRunFrame frame(nullptr);
    frame.layers.push_back(std::make_unique<CLayer>());
    run.rhFrame = &frame;
    CObject ho;
    ho.hoAdRunHeader = &run;
    ho.ros = std::make_unique<CRSpr>();
    ho.ros->hoPtr = &ho;
    // The option bits of the layer and whether the object is still hidden after it was shown.
    struct Case {
        int32_t layerOptions;
        bool hiddenAfterShow;
    };
    // A hidden layer keeps the object hidden, but it is to be shown with the layer.
    for (const Case& c : {Case{0x10, false}, Case{0, true}}) {
        frame.layers[0]->dwOptions = c.layerOptions;
        // A value other than 0 is set before each call, so that the 0 found afterwards proves that
        // the call stopped the flashing.
        ho.ros->rsFlash = 5;
        CRun::objectHide(&ho);
        EXPECT_NE(ho.ros->rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
        EXPECT_EQ(ho.ros->rsFlags & CRSpr::RSFLAG_SHOWN, 0);
        EXPECT_EQ(ho.ros->rsFlash, 0);
        ho.ros->rsFlash = 5;
        CRun::objectShow(&ho);
        // RSFLAG_HIDDEN and RSFLAG_SHOWN are separate: with layer options 0 both are set after the
        // call, while with 0x10 only the shown flag remains.
        EXPECT_EQ((ho.ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0, c.hiddenAfterShow);
        EXPECT_NE(ho.ros->rsFlags & CRSpr::RSFLAG_SHOWN, 0);
        EXPECT_EQ(ho.ros->rsFlash, 0);
    }
    CObject bare;
    CRun::objectHide(&bare);  // no sprite part: left alone
    // A null object is accepted and ignored.
    CRun::objectShow(nullptr);
    EXPECT_EQ(bare.hoFlags, 0);
}

// ---------------------------------------------------------------------------------------------
// The objects under the touch point

// The selection of the event engine, as far as the touch test uses it.
class SelectionProgram : public CEventProgram {
public:
    SelectionProgram() : CEventProgram(nullptr) {}
    std::vector<CObject*> selected;
    size_t cursor = 0;
    int16_t askedFor = 0;
    // The touch test names this class as the template argument of getMouseOnObjectsEDX. The call
    // restarts the walk and keeps the requested number for the test to compare.
    CObject* evt_FirstObject(int16_t oil) {
        askedFor = oil;
        cursor = 0;
        return current();
    }
    CObject* evt_NextObject() {
        cursor++;
        return current();
    }
    // Steps back so that the next evt_NextObject lands on the element that moved into the gap.
    // Deleting at cursor 0 wraps the unsigned cursor to its maximum, and the following increment
    // brings it back to 0. Must be called only while the cursor is on an element.
    void evt_DeleteCurrentObject() {
        selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(cursor));
        cursor--;
    }
    // Null marks the end of the walk. It is also the answer for a wrapped cursor, since that is
    // larger than any size.
    CObject* current() const { return cursor < selected.size() ? selected[cursor] : nullptr; }
};

// A run with five objects that differ in how the touch test may find them. The sprite list is
// declared before the run that points to it, so it is destroyed after it.
struct TouchFixture {
    SpriteFixture sprites;
    CRun run{nullptr};
    SelectionProgram program;
    CObject objects[5];
    // 20 by 10 pixels with the hot spot at (10, 5), so a sprite placed at (100, 50) spans 90 to
    // 110 and 45 to 55.
    int16_t image = sprites.solid(20, 10, 10, 5);

    // The window is at (40, 20). 0: an image sprite over (90..110, 45..55) of the window; 1: a box
    // over (200..210, 100..110) of the window; 2 hidden and 3 destroyed, on the same box; 4 a box
    // elsewhere.
    TouchFixture() {
        run.spriteGen = sprites.list.get();
        run.rhEvtProg = &program;
        run.rhWindowX = 40, run.rhWindowY = 20;
        // Eight slots for five objects leave null entries at the end of the list.
        run.rhObjectList.assign(8, nullptr);
        for (int16_t i = 0; i < 5; i++) {
            objects[i].hoNumber = i;
            // Object positions are in frame coordinates and refer to the hot spot. The left edge
            // in the window is 242 - 2 - 40 = 200 and the top edge is 123 - 3 - 20 = 100.
            objects[i].hoX = 240 + 2, objects[i].hoY = 120 + 3;
            objects[i].hoImgXSpot = 2, objects[i].hoImgYSpot = 3;
            objects[i].hoImgWidth = objects[i].hoImgHeight = 10;
            run.rhObjectList[static_cast<size_t>(i)] = &objects[i];
        }
        run.rhNObjects = 5;
        // This object is found through its sprite rather than its box, which is why its position
        // above does not matter.
        objects[0].hoFlags = CObject::HOF_REALSPRITE;
        objects[2].hoFlags = CObject::HOF_HIDDEN;
        objects[3].hoFlags = CObject::HOF_DESTROYED;
        // The left edge moves to 500 - 2 - 40 = 458, away from the points the tests touch.
        objects[4].hoX = 500;
        // The last argument ties the sprite to object 0, so that a hit on the sprite can be led
        // back to the object.
        sprites.list->addSprite(100, 50, image, 1, 1, 0, SF_COLLIDES, &objects[0]);
        sprites.tick();
    }
    // Takes window coordinates and stores frame coordinates: (100, 50) becomes (140, 70).
    void touch(int32_t windowX, int32_t windowY) {
        run.rh2MouseX = run.rhWindowX + windowX;
        run.rh2MouseY = run.rhWindowY + windowY;
    }
    std::vector<CObject*> under() { return run.objectsUnderMouse(); }
};

TEST(RunObjectServices, ObjectsUnderTheTouchPoint) {
    TouchFixture f;
    struct Case {
        int32_t x, y;
        std::vector<int> numbers;
    };
    // Left and top edges belong to an object, right and bottom edges do not: 209 is the last
    // column of the box that starts at 200 and is 10 wide. Objects 2 and 3 share that box, so
    // their absence from the lists shows that hidden and destroyed objects are skipped.
    const Case cases[] = {
        {100, 50, {0}}, {90, 45, {0}}, {110, 50, {}},  // the sprite's right edge is outside
        {200, 100, {1}}, {209, 109, {1}}, {210, 105, {}}, {205, 110, {}},
    };
    for (const Case& c : cases) {
        f.touch(c.x, c.y);
        std::vector<int> numbers;
        for (CObject* ho : f.under()) numbers.push_back(ho->hoNumber);
        EXPECT_EQ(numbers, c.numbers) << c.x << "," << c.y;
    }
}

TEST(RunObjectServices, TouchOnSelectedObjectsNarrowsTheSelection) {
    TouchFixture f;
    CObject* o = f.objects;
    // The selection before the call, the touch point, the condition's negation, and the expected
    // answer and selection after it.
    struct Case {
        const char* name;
        std::vector<CObject*> selection;
        int32_t x, y;
        bool negate;
        bool answer;
        std::vector<CObject*> after;
    };
    // Two kinds of miss differ. When some object lies under the point but none of the selected
    // ones does, the selection is emptied. When nothing lies there at all, it stays as it was. A
    // negated condition does not narrow the selection, whether it holds or not.
    const Case cases[] = {
        {"one of three under it", {&o[0], &o[1], &o[4]}, 205, 105, false, true, {&o[1]}},
        {"first under it", {&o[1], &o[4]}, 205, 105, false, true, {&o[1]}},
        {"none selected under it", {&o[0], &o[4]}, 205, 105, false, false, {}},
        {"negated, one under it", {&o[0], &o[1]}, 205, 105, true, false, {&o[0], &o[1]}},
        {"negated, none under it", {&o[4]}, 205, 105, true, true, {&o[4]}},
        {"nothing under the point", {&o[0]}, 5, 5, false, false, {&o[0]}},
        {"nothing under the point, negated", {&o[0]}, 5, 5, true, true, {&o[0]}},
        {"no selection", {}, 205, 105, false, false, {}},
        {"no selection, negated", {}, 205, 105, true, true, {}},
        {"a hidden object is not under it", {&o[2]}, 205, 105, false, false, {}},
    };
    for (const Case& c : cases) {
        // The call may erase entries, so every case loads its own selection.
        f.program.selected = c.selection;
        f.touch(c.x, c.y);
        // 7 is simply the number handed on to evt_FirstObject, where askedFor records it.
        EXPECT_EQ(f.run.getMouseOnObjectsEDX<SelectionProgram>(7, c.negate), c.answer) << c.name;
        EXPECT_EQ(f.program.selected, c.after) << c.name;
        EXPECT_EQ(f.program.askedFor, 7) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Text colours

TEST(RunObjectServices, TextColoursOfTheKindsThatShowText) {
    CText text;
    CScore score;
    CLives lives;
    CCounter counter;
    CQuestion question;
    CObject active;
    // The object, the type it is given and whether the colour functions act on it.
    struct Case {
        CObject* ho;
        int16_t type;
        bool takes;
    };
    // The text object comes twice. Its second row has type 2 and must answer 0 although the colour
    // set by the first row is still stored in it.
    const Case cases[] = {{&text, 3, true},      {&score, 5, true},  {&lives, 6, true},
                          {&counter, 7, true},   {&question, 4, false}, {&active, 2, false},
                          {&text, 2, false}};  // the kind is told by the type
    for (const Case& c : cases) {
        c.ho->hoType = c.type;
        c.ho->hoOEFlags = CObject::OEFLAG_SPRITES;
        // The setter marks the change in this part, so each case gets a new one. An object that
        // takes no colour must stay unmarked too.
        c.ho->roc = std::make_unique<CRCom>();
        CRun::setObjectTextColor(c.ho, 0x123456);
        EXPECT_EQ(CRun::getObjectTextColor(c.ho), c.takes ? 0x123456 : 0) << c.type;
        EXPECT_EQ(c.ho->roc->rcChanged, c.takes ? 1 : 0) << c.type;
        c.ho->roc->rcChanged = 0;
    }
    EXPECT_EQ(text.rsTextColor, 0x123456);
    // The counter keeps its text colour in rsColor1, so the setter has to choose the field by
    // kind.
    EXPECT_EQ(counter.rsColor1, 0x123456);
    EXPECT_EQ(CRun::getObjectTextColor(nullptr), 0);
}

// The font an object or extension answers, and what it was last given.
struct FontRecord {
    // The pointers are kept as given and not followed, which lets the test check that the very
    // same font and rectangle arrive.
    CFontInfo font;
    const CFontInfo* givenFont = nullptr;
    const CRect* givenRect = nullptr;
    int sets = 0;
    void set(const CFontInfo* f, const CRect* rect) {
        givenFont = f, givenRect = rect;
        sets++;
    }
};

// A kind that owns a font, as the kinds that show text answer it.
template <typename Kind>
class FontedKind : public Kind {
public:
    FontRecord record;
    // Hands out the address of the font itself. The copy for the caller therefore has to be made
    // by CRun::getObjectFont.
    CFontInfo* getFont() override { return &record.font; }
    void setFont(const CFontInfo* f, const CRect* rect) override { record.set(f, rect); }
};

// An extension object that shows text.
class TextExtension : public CRunExtension {
public:
    // Works like the record of FontedKind, but is reached through the extension's own font
    // functions.
    FontRecord record;
    int32_t color = 0;
    CFontInfo* getRunObjectFont() override { return &record.font; }
    void setRunObjectFont(const CFontInfo* f, const CRect* rect) override { record.set(f, rect); }
    int32_t getRunObjectTextColor() override { return color; }
    void setRunObjectTextColor(int32_t c) override { color = c; }
};

TEST(RunObjectServices, FontsOfTheKindsAndExtensionObjectsThatShowText) {
    FontedKind<CText> text;
    FontedKind<CScore> score;
    FontedKind<CLives> lives;
    FontedKind<CCounter> counter;
    FontedKind<CQuestion> question;
    FontedKind<CObject> active;
    CExtension withText, plain, empty;
    // The raw pointer stays in use for the checks, while withText owns the extension and deletes
    // it.
    auto* ext = new TextExtension;
    withText.ext.reset(ext);
    // The base class without overrides stands for an extension that shows no text. The object
    // named empty has no extension at all.
    plain.ext = std::make_unique<CRunExtension>();
    struct Case {
        CObject* ho;
        int16_t type;
        FontRecord* record;  // the font the object has
        bool answers;        // whether the run reaches it
    };
    // The first column decides what would be possible and the second what happens: question and
    // active own a font, yet their types 4 and 2 are not served. The types from 32 upwards go to
    // the extension.
    const Case cases[] = {
        {&text, 3, &text.record, true},         {&score, 5, &score.record, true},
        {&lives, 6, &lives.record, true},       {&counter, 7, &counter.record, true},
        {&question, 4, &question.record, false}, {&active, 2, &active.record, false},
        {&text, 2, &text.record, false},  // the kind is told by the type
        {&withText, 32, &ext->record, true},    {&plain, 40, nullptr, false},
        {&empty, 33, nullptr, false},
    };
    CFontInfo chosen;
    chosen.lfFaceName = u"Courier";
    CRect rect{1, 2, 30, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        c.ho->hoType = c.type;
        if (c.record != nullptr) {
            // A reference into the record that is replaced below. FontRecord{own} copies the font
            // into a temporary first, so the assignment keeps the font and returns the pointers
            // and the count to their starting values.
            CFontInfo& own = c.record->font;
            own.lfFaceName = u"Times";
            own.lfHeight = 20, own.lfWeight = 700, own.lfItalic = 1, own.lfUnderline = 1, own.lfStrikeOut = 1;
            *c.record = FontRecord{own};
        }
        std::unique_ptr<CFontInfo> got = CRun::getObjectFont(c.ho);
        ASSERT_NE(got, nullptr);
        // An object that is not served gets a default font instead of null: Arial, height 8,
        // weight 400 and no style.
        EXPECT_EQ(got->lfFaceName, c.answers ? u"Times" : u"Arial");
        EXPECT_EQ(got->lfHeight, c.answers ? 20 : 8);
        EXPECT_EQ(got->lfWeight, c.answers ? 700 : 400);
        // Each style is 1 when set, so the sum is 3 for all of them and 0 for none.
        EXPECT_EQ(got->lfItalic + got->lfUnderline + got->lfStrikeOut, c.answers ? 3 : 0);
        // A copy the caller owns: changing it leaves the object's font alone.
        got->lfFaceName = u"Changed";
        if (c.record != nullptr) {
            EXPECT_EQ(c.record->font.lfFaceName, u"Times");
        }

        CRun::setObjectFont(c.ho, &chosen, &rect);
        if (c.record != nullptr) {
            EXPECT_EQ(c.record->sets, c.answers ? 1 : 0);
            // Compares addresses: the chosen font is passed on, not a copy of it.
            EXPECT_EQ(c.record->givenFont, c.answers ? &chosen : nullptr);
            EXPECT_EQ(c.record->givenRect, c.answers ? &rect : nullptr);
        }
    }
    // No object also gives the default font, so the result can be used without a check.
    EXPECT_EQ(CRun::getObjectFont(nullptr)->lfFaceName, u"Arial");
    CRun::setObjectFont(nullptr, &chosen, nullptr);

    // Text colours reach the extension object; one without colours answers 0.
    CRun::setObjectTextColor(&withText, 0xABCDEF);
    EXPECT_EQ(ext->color, 0xABCDEF);
    EXPECT_EQ(CRun::getObjectTextColor(&withText), 0xABCDEF);
    // An extension that does not override the colour functions drops the colour.
    CRun::setObjectTextColor(&plain, 0x123456);
    EXPECT_EQ(CRun::getObjectTextColor(&plain), 0);
    EXPECT_EQ(CRun::getObjectTextColor(&empty), 0);
    // The extension is still attached, but the type alone decides whether it is asked.
    withText.hoType = 8;  // below the extension types
    EXPECT_EQ(CRun::getObjectTextColor(&withText), 0);
}

// ---------------------------------------------------------------------------------------------
// The layers' reset

TEST(RunObjectServices, LayersGoBackToTheirLoadedStateOneOrAll) {
    SpriteFixture sprites;
    CRun run(nullptr);
    run.spriteGen = sprites.list.get();
    CRunFrame frame(nullptr);
    run.rhFrame = &frame;
    frame.LOList = std::make_unique<CLOList>();
    // The list and its count nIndex are set separately and have to agree.
    frame.LOList->list.resize(2);
    frame.LOList->nIndex = 2;
    int16_t image = sprites.solid(4, 4, 0, 0);
    for (int i = 0; i < 2; i++) {
        auto layer = std::make_unique<CLayer>();
        // Each layer gets its own loaded state: options 0x10 and coefficients 0.5 for layer 0,
        // 0x11 and 1.5 for layer 1. A mix-up between layers would show.
        layer->backUp_dwOptions = 0x10 | i;
        layer->backUp_xCoef = layer->backUp_yCoef = 0.5 + i;
        layer->backUp_nBkdLOs = 1;
        layer->backUp_nFirstLOIndex = i;
        // The current values differ from the loaded ones, so the reset cannot pass by doing
        // nothing.
        layer->dwOptions = 0x20000;
        layer->xCoef = layer->yCoef = 4;
        layer->nBkdLOs = 1;
        layer->nFirstLOIndex = i;
        layer->x = layer->y = layer->dx = layer->dy = 9;
        layer->pBkd2 = std::make_unique<CArrayList<void>>();
        // The backdrop and the ladder rectangle are handed over as raw pointers; the test does not
        // delete them itself.
        auto* backdrop = new CBkd2(&run);
        // Each layer has two sprites, one held by its added backdrop and one by its level object.
        // That makes four in the list.
        backdrop->pSpr[0] = sprites.list->addSprite(0, 0, image, static_cast<int16_t>(i), 1, 0, 0, nullptr);
        layer->pBkd2->add(backdrop);
        layer->pLadders = std::make_unique<CArrayList<void>>();
        layer->pLadders->add(new CRect{1, 2, 3, 4});
        frame.LOList->list[static_cast<size_t>(i)].loSpr[0] =
            sprites.list->addSprite(0, 0, image, static_cast<int16_t>(i), 1, 0, 0, nullptr);
        frame.layers.push_back(std::move(layer));
    }
    // Walks the sprite list itself, because cleared pointers alone would not prove that the
    // sprites were removed.
    auto sprites_ = [&] {
        int n = 0;
        for (CSprite* s = sprites.list->firstSprite; s != nullptr; s = s->objNext) n++;
        return n;
    };
    ASSERT_EQ(sprites_(), 4);
    // The exact comparison of the coefficients is sound, as 0.5 and 1.5 have exact binary forms.
    auto isReset = [&](int i) {
        const CLayer& l = *frame.layers[static_cast<size_t>(i)];
        return l.dwOptions == (0x10 | i) && l.xCoef == 0.5 + i && l.yCoef == 0.5 + i && l.x == 0 && l.dx == 0 &&
               l.dy == 0 && !l.pBkd2 && !l.pLadders && frame.LOList->list[static_cast<size_t>(i)].loSpr[0] == nullptr;
    };
    // A layer number resets that layer alone and removes its two sprites, leaving 4 - 2 = 2. With
    // -1 the reset covers all layers.
    run.resetFrameLayers(1, false);
    EXPECT_FALSE(isReset(0));
    EXPECT_TRUE(isReset(1));
    EXPECT_EQ(sprites_(), 2);
    run.resetFrameLayers(-1, true);
    EXPECT_TRUE(isReset(0));
    EXPECT_EQ(sprites_(), 0);
    // A damaged range reaches no level object outside the list.
    frame.layers[0]->nFirstLOIndex = 0x7FFFFFF0;
    // Start and count added together exceed the largest signed 32-bit integer, so the end of the
    // range cannot come from a plain sum. The -5 below tries the other side, a start before the
    // list.
    frame.layers[0]->nBkdLOs = 0x7FFFFFF0;
    frame.layers[1]->nFirstLOIndex = -5;
    run.resetFrameLayers(-1, false);
    EXPECT_TRUE(isReset(1));
}

// ---------------------------------------------------------------------------------------------
// Fast loops

TEST(RunObjectServices, FastLoopsDescribeThemselvesAndEndWithTheHeader) {
    CLoop loop;
    loop.name = u"inner";
    loop.index = 3;
    // The description holds the name in quotes and the current index.
    EXPECT_EQ(loop.description(), u"Loop['inner':3]");
    CRun run(nullptr);
    run.allocRunHeader();
    // The loops are handed to the run's list, and the test keeps no pointer to them.
    for (int i = 0; i < 2; i++) run.rh4FastLoops->add(new CLoop());
    // A new header starts with no loops; the old ones are released (the sanitizer build sees a leak).
    run.allocRunHeader();
    EXPECT_EQ(run.rh4FastLoops->size(), 0);
    run.rh4FastLoops->add(new CLoop());
    run.freeRunHeader();
    // The pointer is cleared as well, so a freed header does not leave a list behind that could be
    // used again.
    EXPECT_EQ(run.rh4FastLoops, nullptr);
}

}  // namespace
