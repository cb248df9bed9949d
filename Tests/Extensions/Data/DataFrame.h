// Frames of the data extensions (array, clock, parser) made by their own classes from the registry:
// object types written with their data blocks, instances in each frame and an event program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Application/AppFixtures.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "DumpSink.h"
#include "EventWriter.h"
#include "ExtDataBlocks.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace datatest {

// Builds a small application in memory around extension objects and starts it on a clock the test
// moves by hand. The DataFrame constructor turns each DataType into an object definition carrying
// its data block, adds the extension records and each frame's instances, and gives the event
// program to the first frame alone. Tests then step the application with tick or nextFrame and
// reach its objects through ext and its results through global. A frame change can replace the run
// and its objects, so pointers taken earlier must be fetched again. LineSink flattens an object's
// dumped fields into one comparable string.
struct DataType {
    int handle = 1;
    int extension = 0;  // index in the frame's extension names: object type 32 + index
    std::u16string name = u"Data";
    gvdwriter::Bytes block;
    int identifier = 0x41525259;
};

inline EventProgramWriter program() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}

// The flag is ORed in, so whatever flags condition() has set stay.
inline EventRecord always() {
    EventRecord r = condition(-1, -1);
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}
// The constant is wrapped in a one-term expression, with the same parameter code 22 that
// setGlobalTo gives its value.
inline EventParam integerParam(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline EventParam textParam(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
// Global value n set to an expression.
inline EventRecord setGlobalTo(int n, const ExpressionWriter& e) {
    // n counts from 0, as in DataFrame::global: a value set with setGlobalTo(2, e) is read back
    // with global(2). The frame is made with four global values, so n runs from 0 to 3.
    return action(-1, 3, -1, {eventparam::shortValue(50, n), eventparam::expression(22, 0, e)});
}

// The fields a kind dumps, written as one line: name=value, objects in {}, lists in [].
class LineSink : public DumpSink {
public:
    void integer(std::string_view name, int64_t v) override { add(name, std::to_string(v)); }
    // std::to_string gives six decimals, so 1.5 is written as 1.500000.
    void real(std::string_view name, double v) override { add(name, std::to_string(v)); }
    void boolean(std::string_view name, bool v) override { add(name, v ? "true" : "false"); }
    void text(std::string_view name, std::u16string_view v) override { add(name, "\"" + std::string(v.begin(), v.end()) + "\""); }
    void openObject(std::string_view name) override { open(name, "{"); }
    void openList(std::string_view name) override { open(name, "["); }
    // Needs a matching open, since it pops the innermost closer. Clearing first puts a comma
    // before the next sibling, even after an empty list.
    void close() override {
        line += closers.back();
        closers.pop_back();
        first = false;
    }
    std::string line;

private:
    void separate() {
        if (!first) line += ",";
        first = false;
    }
    void add(std::string_view name, const std::string& v) {
        separate();
        line += (name.empty() ? std::string() : std::string(name) + "=") + v;
    }
    // Opening resets first, so the first entry inside gets no comma: object "array", list
    // "dimensions", then unnamed 2 and 3 give array={dimensions=[2,3.
    void open(std::string_view name, const char* opener) {
        separate();
        line += (name.empty() ? std::string() : std::string(name) + "=") + opener;
        closers.push_back(opener[0] == '{' ? "}" : "]");
        first = true;
    }
    std::vector<std::string> closers;
    bool first = true;
};

class DataFrame {
public:
    // frames must hold at least one frame, because the events go into frames[0]. A type's
    // extension must be an index into extensions.
    DataFrame(const std::vector<std::u16string>& extensions, const std::vector<DataType>& types,
              const std::vector<std::vector<LevelObjectRecord>>& frames, const EventProgramWriter& events = program(),
              bool unicode = false) {
        AppDescription d = plainApplication(static_cast<int>(frames.size()), unicode);
        d.globalValues = std::vector<int32_t>(4, 0);
        std::vector<gvdwriter::ObjectInfo> infos;
        for (const DataType& t : types) {
            gvdwriter::ObjectDefinition def;
            def.flags2 = 0x8;
            def.identifier = t.identifier;
            def.extension = gvdwriter::extensionBlock(0, 0, 0, t.block);
            infos.push_back({t.handle, 32 + t.extension, 0, 0, 0, t.name, def.bytes()});
        }
        DataWriter w(unicode);
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        std::vector<ExtensionRecord> records;
        // The record's number is its index k, which is what ties an object type of 32 + k to this
        // extension name.
        for (size_t k = 0; k < extensions.size(); k++) records.push_back({static_cast<int>(k), extensions[k], u"", std::nullopt, 0});
        d.extensions = records;
        d.extensionMaxHandles = static_cast<int>(extensions.size());
        for (size_t f = 0; f < frames.size(); f++) d.frames[f].levelObjects = frames[f];
        d.frames[0].events = events.body();
        run = startedOnClock(app, writeApplication(d), clock);
    }
    ~DataFrame() { app.reset(); }
    DataFrame(const DataFrame&) = delete;
    DataFrame& operator=(const DataFrame&) = delete;

    // The clock moves before the frame is played. run is read again afterwards, because playing
    // may have moved the application to another frame.
    bool tick() {
        clock.advance(20);
        bool ok = app->playApplication(false);
        run = app->run.get();
        return ok;
    }
    // The quit code is set first, so the tick that follows leaves the current frame and enters the
    // next.
    bool nextFrame() {
        app->run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;
        return tick();
    }
    // Keeps the order of the run's object list; null entries and objects that are not extensions
    // fail the cast and are skipped.
    std::vector<CExtension*> hosts() const {
        std::vector<CExtension*> out;
        if (run != nullptr)
            for (CObject* ho : run->rhObjectList)
                if (auto* e = dynamic_cast<CExtension*>(ho)) out.push_back(e);
        return out;
    }
    // k counts the extension objects of the current frame, not handles. The answer is null when k
    // is past the end or the object is of another class.
    template <typename T>
    T* ext(size_t k) const {
        std::vector<CExtension*> all = hosts();
        return k < all.size() ? dynamic_cast<T*>(all[k]->ext.get()) : nullptr;
    }
    int32_t global(int n) const { return app->getGlobalValueAt(n)->getInt(); }

    // Declared before app, so it is built first and destroyed last.
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    // Borrowed from app, and refreshed by tick.
    CRun* run = nullptr;
};

}  // namespace datatest
