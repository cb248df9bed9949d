// A running frame of the list and picture objects as the registry makes them, from a written data
// file, beside an active ("Board") whose alterable values and strings receive what events read. The
// view has a control layer and a focus, which the tests drive with scripted touches and keys, and a
// temporary Documents folder. Kind k of KINDS is object type 32 + k.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CControlFocus.h"
#include "CControlLayer.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ExtListBlocks.h"
#include "Extensions/Device/DeviceFixture.h"
#include "IRunAppHost.h"
#include "ObjectWriter.h"
#include "Player/PlayerSupport.h"
#include "RunClock.h"

namespace jxwidgets {

using devicetest::addValue;
using devicetest::expr;
using devicetest::number;
using devicetest::once;
using devicetest::setString;
using devicetest::setValue;
using devicetest::text;

// The value is used three ways, so its order is fixed: it indexes WIDGET_KINDS, it is the handle
// of the kind's entry in the extension list that WidgetFrame writes, and added to 32 it makes the
// object type.
enum Kind : int { LIST = 0, PICTURE = 1 };
inline const char16_t* const WIDGET_KINDS[] = {u"jxlist", u"jxpica"};
constexpr int WIDGET_BOARD = devicetest::BOARD;

inline int widgetType(Kind k) { return 32 + k; }
// The kind's own expressions, actions and conditions: object type 32 + k, as the device fixture
// numbers its kinds.
inline ExpressionWriter own(Kind k, int oi, int n, const std::vector<ExpressionWriter>& args = {}) {
    return devicetest::own(static_cast<devicetest::Kind>(k), oi, n, args);
}
inline EventRecord ownAction(Kind k, int oi, int n, std::vector<EventParam> params = {}) {
    return devicetest::ownAction(static_cast<devicetest::Kind>(k), oi, n, std::move(params));
}
inline EventRecord ownCondition(Kind k, int oi, int n) {
    return devicetest::ownCondition(static_cast<devicetest::Kind>(k), oi, n);
}

// Tests fill this by position, as in {LISTER, LIST, block, 100, 30}, so a new field belongs at the
// end with a default.
struct WidgetObject {
    int oi;
    Kind kind;
    std::vector<uint8_t> block = {};
    int32_t x = 0, y = 0;
    uint32_t oeFlags = 0;
};

// The view: a control layer, a focus and a size.
class WidgetHost : public IRunAppHost {
public:
    void viewSize(double& width, double& height) override { width = 480, height = 320; }
    void screenSize(double& width, double& height) override { width = 480, height = 320; }
    CControlFocus* controlFocus() override { return &focus; }
    CControlLayer* controlLayer() override { return &layer; }
    CControlFocus focus;
    CControlLayer layer;
};

// The constructor does all the work: it writes the application, loads it and starts the frame. The
// events of the first pass have already run when it returns, so tests read the board's values
// without a tick. If loading or starting fails, run stays null, and a test must check that, or the
// object it asks for, before going on.
class WidgetFrame {
public:
    WidgetFrame(const std::vector<WidgetObject>& objects, const EventProgramWriter& program = devicetest::programWriter(),
                bool unicode = true, const std::vector<std::pair<std::string, std::string>>& files = {}) {
        AppDescription d = plainApplication(2, unicode);
        std::vector<gvdwriter::ObjectInfo> infos;
        gvdwriter::ObjectDefinition board;
        board.oeFlags = 0x100;
        board.flags2 = 0x8;
        infos.push_back({WIDGET_BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()});
        // The board is placed first with handle 1. The objects under test follow from handle 2 in
        // the order given, each at its own position.
        std::vector<LevelObjectRecord> level = {{1, WIDGET_BOARD, 0, 0, 0, 0, 0}};
        int handle = 2;
        for (const WidgetObject& o : objects) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;
            def.oeFlags = o.oeFlags;
            def.extension = gvdwriter::extensionBlock(0, 0, 0, o.block);
            infos.push_back({o.oi, widgetType(o.kind), 0, 0, 0, WIDGET_KINDS[o.kind], def.bytes()});
            level.push_back({handle++, o.oi, o.x, o.y, 0, 0, 0});
        }
        DataWriter w(true);
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        // Both kinds are listed even when a frame uses only one, so that type 32 + k keeps
        // pointing at entry k.
        d.extensions = {{0, WIDGET_KINDS[0], u"", std::nullopt, 0}, {1, WIDGET_KINDS[1], u"", std::nullopt, 0}};
        d.extensionMaxHandles = 2;
        d.frames[0].levelObjects = level;
        EventProgramWriter p = program;
        // The program is copied because its text encoding has to follow the application's,
        // whatever the caller's writer was set to.
        p.unicode = unicode;
        d.frames[0].events = p.body();
        // This has to be set before the files are written, since writeDocument builds its paths on
        // it, and the files have to lie there before any event can load them.
        documents = tmp.path / "docs";
        std::filesystem::create_directories(documents);
        for (const auto& [name, bytes] : files) writeDocument(name, bytes);
        app = appOver(writeApplication(d));
        app->folders.documents = documents.string();
        if (!app->load()) {
            app.reset();
            return;
        }
        // The view comes before the start, so that objects made with the frame find its layer and
        // focus. The clock can only be set once startApplication has made the run, and it has to
        // be there before the first pass.
        app->setView(&view);
        app->startApplication();
        app->run->setClock(&clock);
        if (!app->playApplication(false)) return;
        run = app->run.get();
    }
    // The application goes first, while the view, the clock and the folder that its objects use
    // still exist.
    ~WidgetFrame() { app.reset(); }
    // The application holds the addresses of this object's view and clock, which a copy would
    // leave pointing at the old frame.
    WidgetFrame(const WidgetFrame&) = delete;
    WidgetFrame& operator=(const WidgetFrame&) = delete;

    // One pass of the loop with the clock moved on by 20, so time passes only when a test asks for
    // it. It needs a frame that started.
    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    template <typename T>
    T* kind(size_t k = 0) const {
        return devicetest::extensionOf<T>(run, k);
    }
    int32_t value(int n) const { return devicetest::boardValue(run, n); }
    std::u16string string(int n) const { return devicetest::boardString(run, n); }

    std::filesystem::path document(const std::string& name) const { return documents / name; }
    void writeDocument(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(document(name).parent_path());
        // Binary mode keeps line breaks and encodings exactly as the test wrote them. The stream
        // is a temporary, so the file is closed and complete at the end of the statement.
        std::ofstream(document(name), std::ios::binary) << bytes;
    }
    std::string readDocument(const std::string& name) const { return readText(document(name).string()); }

    TempFolder tmp;
    std::filesystem::path documents;
    ManualRunClock clock{1000};
    WidgetHost view;
    std::unique_ptr<CRunApp> app;
    // Borrowed from app, and null until the frame plays.
    CRun* run = nullptr;
};

inline std::string asBytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline CTouch widgetTouch(int64_t id, platform::TouchPhase phase, double x, double y) {
    CTouch t;
    t.identifier = id;
    t.phase = phase;
    t.x = x;
    t.y = y;
    return t;
}

}  // namespace jxwidgets
