// Applications with the frame tests' object types (frameTestObjectInfos) for the run tests, and a
// double of the areas the run calls that records the order of their steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "Application/AppFixtures.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CRunLoopParts.h"
#include "FrameFuzzSupport.h"

// Replaces the object infos of the plain application, so level objects in a test's frames must use
// handles that frameTestObjectInfos defines.
inline AppDescription runApplication(int frames = 1) {
    AppDescription d = plainApplication(frames);
    d.objectInfos = frameTestObjectInfos();
    return d;
}

// Records every step the run asks of the other areas, in order.
class RecordingParts : public CRunLoopParts {
public:
    std::vector<std::string> steps;
    bool hasEveryTickList = true;
    // Stays set until the test clears it, so every later tick that reaches the list quits again; 0
    // leaves rhQuit alone.
    int16_t quitInEvents = 0;  // set as rhQuit by the every-tick list
    uint8_t joystick = 0;
    bool withJoystick = false;
    // Counts every call, while steps merges neighbouring ones: two objects over three ticks give 6
    // here but one "handle" per tick.
    int handled = 0;
    std::vector<int32_t> globalEvents;
    std::vector<int32_t> joystickFlags;

    void log(const std::string& s) { steps.push_back(s); }
    // Empties steps only; handled, globalEvents and joystickFlags keep growing until a test resets
    // them itself.
    void clear() { steps.clear(); }
    // Compares whole entries, so a step logged with its flags or "(fade)" is found only by its
    // full text.
    bool has(const std::string& s) const { return std::find(steps.begin(), steps.end(), s) != steps.end(); }

    void checkPlaying(CRun&) override { log("checkPlaying"); }
    void resetSounds(CRun&) override { log("resetSounds"); }
    void pauseSounds(CRun&) override { log("pauseSounds"); }
    void resumeSounds(CRun&) override { log("resumeSounds"); }
    void keepCurrentSounds(CRun&) override { log("keepCurrentSounds"); }
    void stopAllSounds(CRun&) override { log("stopAllSounds"); }
    void handleObject(CRun&, CObject*) override {
        handled++;
        if (steps.empty() || steps.back() != "handle") log("handle");
    }
    void createFrameObjects(CRun&, bool fade) override { log(fade ? "createFrameObjects(fade)" : "createFrameObjects"); }
    void createRemainingObjects(CRun&) override { log("createRemainingObjects"); }
    void killFrameObjects(CRun&) override { log("killFrameObjects"); }
    void modif_ChangedObjects(CRun&) override { log("modif_ChangedObjects"); }
    void destroy_List(CRun&) override { log("destroy_List"); }
    void pauseRunObjects(CRun&) override { log("pauseRunObjects"); }
    void continueRunObjects(CRun&) override { log("continueRunObjects"); }
    void prepareProgram(CRun&) override { log("prepareProgram"); }
    void assemblePrograms(CRun&) override { log("assemblePrograms"); }
    void unBranchPrograms(CRun&) override { log("unBranchPrograms"); }
    void compute_TimerEvents(CRun&) override { log("compute_TimerEvents"); }
    // Sets rhQuit in the middle of a tick, so tests can see which steps still run after a quit is
    // asked for.
    bool computeEveryTickList(CRun& run) override {
        log("everyTick");
        if (quitInEvents != 0) run.rhQuit = quitInEvents;
        return hasEveryTickList;
    }
    void handle_PushedEvents(CRun&) override { log("handle_PushedEvents"); }
    void handle_GlobalEvents(CRun&, int32_t code, int32_t) override {
        globalEvents.push_back(code);
        log("global");
    }
    void computeEventListForCode(CRun&, int32_t) override { log("inputList"); }
    void setCurrentClick(CRun&, int32_t) override { log("clearClick"); }
    // The flags are logged in decimal: 0x102 gives "redrawLevel 258".
    void redrawLevel(CRun&, int flags) override { log("redrawLevel " + std::to_string(flags)); }
    // Passes the call on to the run after logging it, because the restart test checks that the
    // layers really get their starting values back.
    void resetFrameLayers(CRun& run, int layer, bool flag) override {
        log("resetFrameLayers");
        run.resetFrameLayers(layer, flag);
    }
    void screen_Update(CRun&) override { log("screen_Update"); }
    void captureFrameImage(CRun&) override { log("captureFrameImage"); }
    void loadGlobalObjectsData(CRun&) override { log("loadGlobalObjectsData"); }
    void saveGlobalObjectsData(CRun&) override { log("saveGlobalObjectsData"); }
    // The value is written even when the answer is false. Nothing is logged, so expected step
    // lists need no entry for it.
    bool getJoystick(CRunApp&, uint8_t& value) override {
        value = joystick;
        return withJoystick;
    }
    // Recorded apart from steps; -1 stands for a call with create false, whatever its flags.
    void createJoystick(CRunApp&, bool create, int32_t flags) override {
        joystickFlags.push_back(create ? flags : -1);
    }
    void executeSysEvents(CRun&) override { log("sysEvents"); }
};
