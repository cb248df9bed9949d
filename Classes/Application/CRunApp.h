// The application object: one for the application and one for each sub-application. It reads the
// data file's header and application chunks, keeps the frame table, global values and strings,
// lives, scores and embedded files, finds the files a game names, and steps through the frames by
// their quit codes, one call of playApplication per tick.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CExtStorage.h"
#include "Accelerometer.h"
#include "AppFolders.h"
#include "ByteBuffer.h"
#include "CArrayList.h"
#include "CEmbeddedFile.h"
#include "CFile.h"
#include "CNativeView.h"
#include "CSaveGlobal.h"
#include "CSysEvent.h"
#include "CTouch.h"
#include "CValue.h"
#include "IRunAppHost.h"

class CALPlayer;
class CEventProgram;
class CFontBank;
class CImageBank;
class CJoystick;
class CJoystickAcc;
struct CMaskHistory;
class CExtLoader;
class CObject;
class COIList;
class CRenderer;
class CRun;
class CRunFrame;
class CSoundBank;
class CSoundPlayer;
class CSpriteGen;
class CTransitionManager;
class CIAdViewController;
class IAppEventSubscriber;
class MainViewController;
class RuntimeIPhoneAppDelegate;

class CRunApp {
public:
    // Application states.
    static constexpr int32_t SL_RESTART = 0;
    static constexpr int32_t SL_STARTFRAME = 1;
    static constexpr int32_t SL_FRAMEFADEINLOOP = 2;
    static constexpr int32_t SL_FRAMELOOP = 3;
    static constexpr int32_t SL_FRAMEFADEOUTLOOP = 4;
    static constexpr int32_t SL_ENDFRAME = 5;
    static constexpr int32_t SL_QUIT = 6;

    static constexpr int32_t MAX_GLOBAL_INDEX = 1000;

    // The root application on the data file at the path (read whole at open); the bundle is
    // the folder of the file's real path, then the engine's resources.
    static std::unique_ptr<CRunApp> initWithPath(const std::string& path);
    // The root application on a reader it takes, position set to 0.
    static std::unique_ptr<CRunApp> initWithFile(std::unique_ptr<CFile> reader);
    // A sub-application sharing the parent's data file, position set to 0.
    static std::unique_ptr<CRunApp> initAsSubApp(CRunApp* parent);

    CRunApp();
    ~CRunApp();
    CRunApp(const CRunApp&) = delete;
    CRunApp& operator=(const CRunApp&) = delete;

    static void setRunApp(CRunApp* app);
    static CRunApp* getRunApp();

    // Reads the header and the application chunks. False for a wrong magic (logged), a wrong version
    // (silent) or a damaged file (logged).
    bool load();
    void setView(IRunAppHost* view) { host = view; }
    void setParentView(IRunAppHost* view, int32_t start, int32_t options, int32_t width, int32_t height);

    // Global values and strings.
    CArrayList<CValue>* getGlobalValues();
    int32_t getNGlobalValues() const { return gValues ? gValues->size() : 0; }
    CArrayList<CValue>* checkGlobalValue(int32_t index);
    CValue* getGlobalValueAt(int32_t index);
    void setGlobalValueAt(int32_t index, const CValue& value);
    CArrayList<std::u16string>* getGlobalStrings();
    int32_t getNGlobalStrings() const { return gStrings ? gStrings->size() : 0; }
    CArrayList<std::u16string>* checkGlobalString(int32_t index);
    std::u16string getGlobalStringAt(int32_t index);
    void setGlobalStringAt(int32_t index, std::u16string_view text);
    int32_t* getLives();
    int32_t* getScores();
    int32_t HCellToNCell(int16_t handle) const;
    void setFrameRate(int32_t rate);
    int32_t newGetCptVBL() const { return VBLCount; }
    void initGlobal();

    // Files.
    std::u16string getRelativePath(std::u16string_view name) const;
    static std::u16string getParent(std::u16string_view path);
    // The Documents path for writing the name; empty when the name cannot be kept inside the folder.
    std::string getPathForWriting(std::u16string_view name) const;
    std::shared_ptr<ByteBuffer> loadResourceData(std::u16string_view name);
    // The path of the named file in Documents, Caches or a bundle folder, the first places
    // loadResourceData looks; nothing when none of them holds it (an embedded file still may).
    std::optional<std::string> resourceFilePath(std::u16string_view name) const;
    // The file of the relative path in Caches, found as the files of Documents are: the exact name
    // first, else each part in any letter case. With `forWriting`, a name found in no case is a
    // new file of the name as given. Nothing when the path leaves the folder, when there is no
    // Caches folder, or (reading) when no file is there.
    std::optional<std::string> cachesFilePath(std::u16string_view relative, bool forWriting) const;
    bool resourceFileExists(std::u16string_view name);
    // The file in Documents that the name stands for, the one a write of it goes over: the exact
    // name first, else one in another letter case; nothing when Documents holds none.
    std::optional<std::string> documentsFile(std::u16string_view name) const;
    static std::optional<std::u16string> stringGuessingEncoding(const ByteBuffer& data);

    // State machine.
    bool startApplication();
    bool playApplication(bool bOnlyRestartApp);
    void createDisplay();
    int32_t startTheFrame();
    bool loopFrame();
    void endFrame();
    bool startFrameFadeIn(ITexture* startImage);
    bool loopFrameFadeIn();
    bool endFrameFadeIn();
    bool startFrameFadeOut(ITexture* startImage);
    bool loopFrameFadeOut();
    bool endFrameFadeOut();
    void killGlobalData();
    // The transition manager, made on first use.
    CTransitionManager* getTransitionManager();
    void cleanMemory();
    // Ends the application: a frame still running ends first, its objects destroyed one by one as
    // at a frame's end.
    void endApplication();
    // Whether this application, or one of the applications hosting it up to the root, shows the
    // frame: a sub-application never runs such a frame, which would host it again.
    bool showsFrameInChain(int32_t frame) const;

    // The view, renderer and transitions (plain reference; null when there is none).
    IRunAppHost* host = nullptr;
    // Where files are looked up and written.
    platform::AppFolders folders;

    std::vector<int32_t> frameOffsets;
    int32_t frameMaxIndex = 0;
    std::vector<std::optional<std::u16string>> framePasswords;  // per frame, or nothing
    std::u16string appName;
    int16_t nGlobalValuesInit = 0;
    std::vector<uint8_t> globalValuesInitTypes;
    std::vector<int32_t> globalValuesInit;
    int32_t nGlobalStringsInit = 0;
    std::vector<std::u16string> globalStringsInit;
    std::unique_ptr<COIList> OIList;
    // Bank chunks, read by the image, font and sound banks.
    CChunkRef imageBankChunk, fontBankChunk, soundBankChunk;
    // The OpenAL player, the sample player and the sound bank, made by load (CRunAppSounds.cpp);
    // declared in this order so that the sounds go before the players they play through.
    std::unique_ptr<CALPlayer> ALPlayer;
    std::unique_ptr<CSoundPlayer> soundPlayer;
    std::unique_ptr<CSoundBank> soundBank;
    // The image bank, indexed at the first frame start, and the mask history its images share.
    std::unique_ptr<CMaskHistory> maskHistory;
    std::unique_ptr<CImageBank> imageBank;
    // The font bank, indexed at the first frame start (empty when the file has no font bank).
    std::unique_ptr<CFontBank> fontBank;
    // The sprite list of the running frame, made by startApplication; it takes the image bank once
    // the bank is made. Declared before the run and the frame, which reach it while they end.
    std::unique_ptr<CSpriteGen> spriteGen;
    // Makes frame and object fades (made on first use); declared before the run, whose objects
    // reach it while they end.
    std::unique_ptr<CTransitionManager> transitionManager;
    // The renderer the frames draw through, given by the run view before startApplication (plain
    // reference; null without a view).
    CRenderer* renderer = nullptr;
    // Records extension objects keep across frames, owned until the application ends.
    std::vector<std::unique_ptr<CExtStorage>> extensionStorage;
    // The data of global objects saved when a frame ends, loaded into the next frame's objects.
    std::vector<std::unique_ptr<CSaveGlobal>> adGO;
    int32_t appRunningState = SL_RESTART;
    std::array<int32_t, 4> lives{};
    std::array<int32_t, 4> scores{};
    std::array<std::u16string, 4> playerNames;
    std::unique_ptr<CArrayList<CValue>> gValues;
    std::unique_ptr<CArrayList<std::u16string>> gStrings;
    CValue tempGValue;
    int32_t startFrame = 0, nextFrame = 0, currentFrame = 0;
    std::unique_ptr<CRunFrame> frame;
    CFile* file = nullptr;
    CRunApp* parentApp = nullptr;
    // The application at the top of the sub-application parents: this one when it has no parent.
    CRunApp* rootApp() {
        CRunApp* root = this;
        while (root->parentApp != nullptr) root = root->parentApp;
        return root;
    }
    int32_t parentOptions = 0;
    int32_t parentX = 0, parentY = 0;
    int32_t parentWidth = 0, parentHeight = 0;
    // Left and top of the sub-application object that runs this application.
    int32_t subAppX = 0, subAppY = 0;
    // The sub-application object that runs this application, null for the root (plain reference).
    CObject* subApp = nullptr;
    bool isSubApp = false;
    std::unique_ptr<CRun> run;
    std::unique_ptr<CEventProgram> events;
    uint16_t gaFlags = 0, gaNewFlags = 0, gaMode = 0, gaOtherFlags = 0;
    int32_t gaCxWin = 0, gaCyWin = 0;
    int32_t gaScoreInit = 0, gaLivesInit = 0;
    int32_t gaBorderColour = 0;
    int32_t gaNbFrames = 0;
    int32_t gaFrameRate = 0;
    bool bScoresExternal = false, bLivesExternal = false;
    std::vector<int16_t> frameHandleToIndex;
    int16_t frameMaxHandle = 0;
    int32_t mouseX = 0, mouseY = 0, mouseClick = 0;
    bool bMouseDown = false;
    std::unique_ptr<CExtLoader> extLoader;
    int32_t xOffset = 0, yOffset = 0, sxView = 0, syView = 0;
    std::vector<std::unique_ptr<CEmbeddedFile>> embeddedFiles;
    bool bUnicode = false;
    int32_t displayType = -1;
    int32_t VBLCount = 0;
    bool bStatusBar = false;
    int32_t orientation = 0, actualOrientation = 0;
    int32_t interfaceOrientation = 1;
    int32_t hdr2Options = 0;
    std::unique_ptr<ITexture> oldFrameImage;
    double screenRect[4] = {0, 0, 0, 0};
    void* iOSObject = nullptr;
    double lastInteraction[4] = {0, 0, 1, 1};
    std::u16string appEditorPathname, appTargetPathname;
    int32_t viewMode = 0;

    // Touches and the emulated mouse (the run view replays its queued touches through these).
    void touchesBegan(const CTouchSet& set);
    void touchesMoved(const CTouchSet& set);
    void touchesEnded(const CTouchSet& set);
    void touchesCancelled(const CTouchSet& set);
    void resetTouches();
    void mouseMoved(int32_t x, int32_t y);
    void mouseDown(bool down);
    void mouseClicked(int32_t tapCount);
    // Lays the native view over the object, in root-screen points: the object's position through
    // the sub-application objects of this application and its ancestors, less their scrolling.
    void positionUIElement(CNativeView* view, CObject* object) const;
    // A point in root-screen points, in this application's frame coordinates: the way back of
    // positionUIElement.
    UIPoint adjustPoint(UIPoint point) const;
    static constexpr int32_t MAX_CANCELLED_TOUCHES = 10;
    std::optional<int64_t> currentTouch;                                      // drives the mouse
    std::array<std::optional<int64_t>, MAX_CANCELLED_TOUCHES> cancelledTouches;  // taken by the joystick
    ITouches* joystick = nullptr;  // the on-screen joystick's touch receiver, or null (plain reference)
    ITouches* touches = nullptr;   // the multiple-touch extension object, or null (plain reference)
    CSysEventQueue sysEvents;

    // The on-screen joystick and the accelerometer, of the root application (CRunAppInput.cpp).
    // True makes the on-screen joystick when there is none and resets it with the flags; false
    // releases it.
    void createJoystick(bool create, int32_t flags);
    // True makes the accelerometer joystick when there is none; false releases it.
    void createJoystickAcc(bool create);
    // Counted start and stop of the accelerometer feed: the first user asks for a reading per frame
    // and receives them, the last one sets the interval back to a second and stops receiving.
    void startAccelerometer();
    void endAccelerometer();
    // Stops the feed whatever its count (the application ends).
    void killAccelerometer();
    // One reading in g: turned to the screen's orientation, then filtered.
    void accelerometerDidAccelerate(double x, double y, double z);
    // The on-screen joystick (owned); `joystick` above is its touch receiver while it exists.
    std::unique_ptr<CJoystick> touchJoystick;
    std::unique_ptr<CJoystickAcc> joystickAcc;
    // The accelerometer the feed reads (plain reference): the machine's unless a test gives one.
    platform::Accelerometer* accelerometer = &platform::Accelerometer::device();
    int32_t accelerometerCount = 0;
    double accX = 0, accY = 0, accZ = 0;
    double filteredAccX = 0, filteredAccY = 0, filteredAccZ = 0;  // low-pass
    double instantAccX = 0, instantAccY = 0, instantAccZ = 0;     // high-pass

    // The view around the application.
    // The screen size in the application's orientation: the view's screen (the window the player
    // opened) once there is a view, before it the screen given by setScreen.
    void screenSize(double& width, double& height);
    // The screen the application is laid out for (screenRect): the launch gives it before load,
    // whose view modes 1, 3 and 4 adapt the window to it.
    void setScreen(double width, double height);
    int32_t supportedOrientations() const;
    bool supportsOrientation(int32_t interfaceOrientation) const;
    void setIAdViewController(CIAdViewController* controller) { iAdViewController = controller; }
    void setMainViewController(MainViewController* controller) { mainViewController = controller; }
    void registerForiOSEvents(IAppEventSubscriber* subscriber);
    void unregisterForiOSEvents(IAppEventSubscriber* subscriber);
    RuntimeIPhoneAppDelegate* appDelegate = nullptr;   // plain references
    MainViewController* mainViewController = nullptr;
    CIAdViewController* iAdViewController = nullptr;

private:
    // The sound bank and the two players of this application; a sub-application's play on its
    // parent's device. releaseSounds stops every sound and lets them go.
    void makeSounds();
    void releaseSounds();
    bool isOverSubApplication(double x, double y) const;
    bool readChunk(int16_t id, int32_t size);
    void readHeader();
    void readHeader2();
    void resizeFrameTables();
    void adaptWindowToScreen(double width, double height);
    std::u16string folderOf(const std::u16string& stored) const;
    std::optional<std::string> documentsOrCachesFile(std::u16string_view relative, bool& refused) const;
    CEmbeddedFile* findEmbedded(std::u16string_view relative) const;
    // The embedded files by path and by cleaned path (the first of each), made again when the
    // list's size is not the one they were made for.
    struct EmbeddedIndex {
        size_t files = SIZE_MAX;
        std::unordered_map<std::u16string, CEmbeddedFile*> byPath;
        std::unordered_map<std::string, CEmbeddedFile*> byCleanPath;
    };
    mutable EmbeddedIndex embeddedIndex;
    int32_t playableFrames() const;
    bool loopFade(int flag);
    // The running frame's end (quit code 0, sounds stopped), once: nothing when no frame runs.
    void endRunningFrame();

    std::unique_ptr<CFile> ownedFile;
    std::string dataFilePath;
    int32_t frameStartsThisCall = 0;
};
