// What the frame run asks of the engine areas around it: the sound player, the objects and their
// table, the event program, the display, the global objects and the input devices. Each operation
// keeps the name the area gives it; the defaults do nothing (an area that is not there), and each
// area fills in its own. The object table's defaults are the run's own table (CRunObjects.cpp), the
// sound player's the application's sample player (CRunSounds.cpp).
// Tests record the order of the run's steps through a double of this class.
#pragma once

#include <cstdint>

class ISubApplicationObject;
class CObject;
class CRun;
class CRunApp;

class CRunLoopParts {
public:
    virtual ~CRunLoopParts() = default;

    // Sound player: the application's sample player (CRunSounds.cpp). The run pauses and resumes it
    // with the game flag set.
    virtual void checkPlaying(CRun&);
    virtual void resetSounds(CRun&);
    virtual void pauseSounds(CRun&);
    virtual void resumeSounds(CRun&);
    virtual void keepCurrentSounds(CRun&);
    virtual void stopAllSounds(CRun&);

    // Objects and the object table.
    // One object's turn in the game loop: its no-repeat lists move on, and its handle runs when its
    // hoCallRoutine is set. Objects it creates raise rh4ObjectAddCreate.
    virtual void handleObject(CRun&, CObject*);
    virtual void createFrameObjects(CRun&, bool fade);
    virtual void createRemainingObjects(CRun&);
    virtual void killFrameObjects(CRun&);
    virtual void modif_ChangedObjects(CRun&);
    virtual void destroy_List(CRun&);
    // The extension object of every live object of type 32 and up is paused, or continued.
    virtual void pauseRunObjects(CRun&);
    virtual void continueRunObjects(CRun&);
    // The sub-application objects pause and resume their applications (CRunObjects.cpp).
    virtual void pauseSubApp(CRun&, ISubApplicationObject* subApp);
    virtual void resumeSubApp(CRun&, ISubApplicationObject* subApp);

    // Event program.
    // The run's event program prepares, links and unlinks itself (CEventProgramLink.cpp).
    virtual void prepareProgram(CRun&);
    virtual void assemblePrograms(CRun&);
    virtual void unBranchPrograms(CRun&);
    virtual void compute_TimerEvents(CRun&) {}
    // Evaluates the every-tick list; false when the program has none.
    virtual bool computeEveryTickList(CRun&) { return false; }
    virtual void handle_PushedEvents(CRun&) {}
    // Raises a global event, the parameter as the current parameter.
    virtual void handle_GlobalEvents(CRun&, int32_t code, int32_t param) {}
    // Raises an event of an object's own: the object is the event's subject.
    virtual void handle_Event(CRun&, CObject*, int32_t code) {}
    // Queues an event for the program's next pushed-events step: kind 0 a global event, 1 an
    // object's own; the parameter, the object and its object-info handle go with it.
    virtual void push_Event(CRun&, int32_t kind, int32_t code, int32_t param, CObject* object, int16_t oi) {}
    // Evaluates the plain event list the program keeps for the code, when it has one.
    virtual void computeEventListForCode(CRun&, int32_t code) {}
    virtual void clearCurrentObjectType(CRun&) {}
    virtual void setCurrentClick(CRun&, int32_t click) {}
    // Clears the end-of-actions routine flag and the start-of-frame check flag.
    virtual void resetLoopFlags(CRun&) {}

    // Display.
    virtual void winSetColMode(CRun&, int mode) {}
    virtual void resetFrameLayers(CRun&, int layer, bool flag) {}
    virtual void redrawLevel(CRun&, int flags) {}
    virtual void screen_Update(CRun&) {}
    // Root application: the start image of the fade-out, drawn from the frame as it stands.
    virtual void captureFrameImage(CRun&) {}
    virtual void clearPruneList(CRun&) {}

    // Global objects kept across frames.
    virtual void loadGlobalObjectsData(CRun&);
    virtual void saveGlobalObjectsData(CRun&);

    // Input devices and the view, of the root application.
    // The on-screen joystick's byte; false when the application has none. The accelerometer
    // joystick's likewise. Both are the application's (CRunAppInput.cpp).
    virtual bool getJoystick(CRunApp& root, uint8_t& value);
    virtual bool getJoystickAcc(CRunApp& root, uint8_t& value);
    virtual void createJoystick(CRunApp& root, bool create, int32_t flags);
    virtual void createJoystickAcc(CRunApp& root, bool create);
    // The frame's multiple-touch option, given to the application's view.
    virtual void setMultipleTouch(CRun& run, bool on);
    virtual void setIdleTimerDisabled(CRun&, bool disabled) {}
    // The frame's ads option, given to the application's ad banner when it has one.
    virtual void setAdAuthorised(CRun& run, bool allowed);
    // Runs the application's queued system events (touch clicks) in order, then empties the queue.
    virtual void executeSysEvents(CRun& run);
};
