// The extension classes built into the engine: one line per class, a table name and the maker made
// from the class with the argument counts of its expressions, one digit per expression number from
// 0 ({u"IIF", CExtMaker::of<CRunIIF>("5555555553333330")}). The counts let the host read and pass an
// expression's arguments whatever tokens the data file separates and closes them with. The table is
// read when the name table is first used; a class that registered itself through a static object
// would be lost, since the engine is a static library whose unreferenced objects are not linked.
#include <vector>

#include "CExtLoad.h"
#include "Boards/CRunAdvGameBoard.h"
#include "Boards/CRunAdvPathMov.h"
#include "Boards/CRunFlocking.h"
#include "Boards/CRunWargameMap.h"
#include "Boxes/CRunJxBoxA.h"
#include "Boxes/CRunJxBoxB.h"
#include "Data/CRunJxArray.h"
#include "Data/CRunjxclock.h"
#include "Data/CRunparser.h"
#include "Device/CRunAccelerometer.h"
#include "Device/CRunCamera.h"
#include "Device/CRunCapture.h"
#include "Device/CRunGet.h"
#include "Device/CRunLocation.h"
#include "Device/CRunMultipleTouch.h"
#include "Device/CRunRateMe.h"
#include "Device/CRuniOS.h"
#include "Device/CRuniOSGetDevice.h"
#include "GameService/CRunGameCenterAchievement.h"
#include "GameService/CRunGameCenterAchievements.h"
#include "GameService/CRunGameCenterConnect.h"
#include "GameService/CRunGameCenterLeaderboard.h"
#include "GameService/CRunGameCenterMultiplayer.h"
#include "Inventory/CRunInventory.h"
#include "Layers/CRunDeadReckoning.h"
#include "Layers/CRunLayer.h"
#include "Logic/CRunCreateByName.h"
#include "Logic/CRunForEach.h"
#include "Logic/CRunIIF.h"
#include "Logic/CRunMTRandom.h"
#include "Logic/CRunStringTokenizer.h"
#include "Logic/CRunjxrandom.h"
#include "Motion/CRunAdvDir.h"
#include "Motion/CRunEasing.h"
#include "Motion/CRunInAndOutController.h"
#include "Motion/CRunMoveIt.h"
#include "Motion/CRunMoveSafely2.h"
#include "Motion/CRunObjectMover.h"
#include "Motion/CRunPlatform.h"
#include "Motion/CRunjxdirect.h"
#include "Motion/CRunquandrel_movement_controller.h"
#include "Utility/CRunActiveBackdrop.h"
#include "Utility/CRunCalcRect.h"
#include "Utility/CRunjxhisc.h"
#include "Utility/CRunjxini.h"
#include "Widgets/CRunJoystickControl.h"
#include "Widgets/CRuniOSButton.h"
#include "Widgets/CRuniOSMultipleEdit.h"
#include "Widgets/CRuniOSSingleEdit.h"
#include "Widgets/CRuniOSVideo.h"
#include "Widgets/CRunjxbutton.h"
#include "Widgets/CRunjxedit.h"
#include "Widgets/CRunjxinput.h"
#include "Widgets/CRunjxlist.h"
#include "Widgets/CRunjxpica.h"
#include "Widgets/CRunjxwctrl.h"

// Gives the host a read-only view of one fixed table that joins each extension's table name to a
// maker for its class. Nothing is created here beyond the makers: the caller finds the name it
// wants and uses the maker beside it. Each row depends on the class's header being included above,
// because the maker is a template over the class itself. The text handed to a maker must follow
// that class's expression numbers, so a change to a class's expressions needs a matching change in
// its row. The table is built by the first call and shared by later ones.
std::span<const CExtRegistration> extensionRegistry() {
    // As a function-local static, the table is built once, on the first call, and C++ makes that
    // safe when threads race to it. Digits are matched by position: in jxrandom's "1200001111",
    // expression 0 takes one argument, expression 1 takes two, 2 to 5 take none and 6 to 9 take
    // one. Leaving out or inserting a digit would shift the count of every later expression, so a
    // new expression gets its digit at its own number. InAndOutController, RateMe and Camera pass
    // no counts at all.
    static const std::vector<CExtRegistration> registry = {
        {u"jxarray", CExtMaker::of<CRunJxArray>("00000123123000")},
        {u"jxclock", CExtMaker::of<CRunjxclock>("0000000000000000000000")},
        {u"parser", CExtMaker::of<CRunparser>("001121211122000011101100022111002212001110")},
        {u"parse", CExtMaker::of<CRunparser>("001121211122000011101100022111002212001110")},
        {u"Layer", CExtMaker::of<CRunLayer>("10011011111101101111111111")},
        {u"DeadReckoning", CExtMaker::of<CRunDeadReckoning>("0111111111111111")},
        {u"quandrel-movement-controller", CExtMaker::of<CRunquandrel_movement_controller>(
             "11111111011111101111111110111111101111101111111111100002424111111101111"
             "1111")},
        {u"InAndOutController", CExtMaker::of<CRunInAndOutController>()},
        {u"Easing", CExtMaker::of<CRunEasing>("0022334455111000")},
        {u"jxdirect", CExtMaker::of<CRunjxdirect>("22222")},
        {u"AdvDir", CExtMaker::of<CRunAdvDir>("0444432211222")},
        {u"MoveIt", CExtMaker::of<CRunMoveIt>("001111111110")},
        {u"MoveSafely2", CExtMaker::of<CRunMoveSafely2>("000000")},
        {u"ObjectMover", CExtMaker::of<CRunObjectMover>("00")},
        {u"Platform", CExtMaker::of<CRunPlatform>("0000000000000")},
        {u"ActiveBackdrop", CExtMaker::of<CRunActiveBackdrop>("000")},
        {u"CalcRect", CExtMaker::of<CRunCalcRect>("00")},
        {u"jxhisc", CExtMaker::of<CRunjxhisc>("1100")},
        {u"jxini", CExtMaker::of<CRunjxini>("001212")},
        {u"CreateByName", CExtMaker::of<CRunCreateByName>("1")},
        {u"IIF", CExtMaker::of<CRunIIF>("5555555553333330")},
        {u"jxrandom", CExtMaker::of<CRunjxrandom>("1200001111")},
        {u"MTRandom", CExtMaker::of<CRunMTRandom>("002222")},
        {u"StringTokenizer", CExtMaker::of<CRunStringTokenizer>("01201")},
        {u"ForEach", CExtMaker::of<CRunForEach>("1111")},
        {u"JxBoxA", CExtMaker::of<CRunJxBoxA>("0000000000000000000000000000000000001")},
        {u"JxBoxB", CExtMaker::of<CRunJxBoxB>("0000000000000000000000000000000000001")},
        {u"get", CExtMaker::of<CRunGet>("01")},
        {u"iOS", CExtMaker::of<CRuniOS>("00000010")},
        {u"iOSGetDevice", CExtMaker::of<CRuniOSGetDevice>("0")},
        {u"RateMe", CExtMaker::of<CRunRateMe>()},
        {u"Accelerometer", CExtMaker::of<CRunAccelerometer>("0000000000")},
        {u"Location", CExtMaker::of<CRunLocation>("00000000")},
        {u"MultipleTouch", CExtMaker::of<CRunMultipleTouch>("001100111111")},
        {u"Inventory", CExtMaker::of<CRunInventory>("100000000111122")},
        {u"WargameMap", CExtMaker::of<CRunWargameMap>("00200111100000000010")},
        {u"Flocking", CExtMaker::of<CRunFlocking>("1111111111111111111000000")},
        {u"AdvGameBoard", CExtMaker::of<CRunAdvGameBoard>("200011011301000020111000001111000021100000000")},
        {u"AdvPathMov", CExtMaker::of<CRunAdvPathMov>("301000021100000212000")},
        {u"GameCenterConnect", CExtMaker::of<CRunGameCenterConnect>("00011")},
        {u"GameCenterLeaderboard", CExtMaker::of<CRunGameCenterLeaderboard>("0001100")},
        {u"GameCenterAchievements", CExtMaker::of<CRunGameCenterAchievements>("0011111")},
        {u"GameCenterAchievement", CExtMaker::of<CRunGameCenterAchievement>("00000")},
        {u"GameCenterMultiplayer", CExtMaker::of<CRunGameCenterMultiplayer>("0100")},
        {u"JoystickControl", CExtMaker::of<CRunJoystickControl>("000000")},
        {u"jxinput", CExtMaker::of<CRunjxinput>("000")},
        {u"jxwctrl", CExtMaker::of<CRunjxwctrl>("000000000000000")},
        {u"iOSButton", CExtMaker::of<CRuniOSButton>("0")},
        {u"iOSSingleEdit", CExtMaker::of<CRuniOSSingleEdit>("0")},
        {u"iOSMultipleEdit", CExtMaker::of<CRuniOSMultipleEdit>("0")},
        {u"jxlist", CExtMaker::of<CRunjxlist>("000010000000002201")},
        {u"jxpica", CExtMaker::of<CRunjxpica>("000000000000000")},
        {u"Capture", CExtMaker::of<CRunCapture>("0")},
        {u"Camera", CExtMaker::of<CRunCamera>()},
        {u"iOSVideo", CExtMaker::of<CRuniOSVideo>("0000")},
        {u"jxbutton", CExtMaker::of<CRunjxbutton>("000001")},
        {u"jxedit", CExtMaker::of<CRunjxedit>("00000000000")},
    };
    // The span only points at the vector's elements, so it is valid because the vector is static;
    // a plain local would leave the caller with a dangling view. The vector is const and never
    // grows, so pointers to rows stay good until static objects are destroyed at exit. Rows come
    // back in the order written above. Two rows can share a class: "parser" and "parse" both make
    // CRunparser with equal counts, and a change to one must be made in the other. The two
    // literals of quandrel-movement-controller join into one string, so its expression numbering
    // runs on across the break.
    return registry;
}
