// The extension classes built into the engine: one line per class, a table name and the maker made
// from the class ({u"IIF", CExtMaker::of<CRunIIF>()}). The table is read when the name table is
// first used; a class that registered itself through a static object would be lost, since the
// engine is a static library whose unreferenced objects are not linked.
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
#include "Widgets/CRuniOSVideo.h"

std::span<const CExtRegistration> extensionRegistry() {
    static const std::vector<CExtRegistration> registry = {
        {u"jxarray", CExtMaker::of<CRunJxArray>()},
        {u"jxclock", CExtMaker::of<CRunjxclock>()},
        {u"parser", CExtMaker::of<CRunparser>()},
        {u"parse", CExtMaker::of<CRunparser>()},
        {u"Layer", CExtMaker::of<CRunLayer>()},
        {u"DeadReckoning", CExtMaker::of<CRunDeadReckoning>()},
        {u"quandrel-movement-controller", CExtMaker::of<CRunquandrel_movement_controller>()},
        {u"InAndOutController", CExtMaker::of<CRunInAndOutController>()},
        {u"Easing", CExtMaker::of<CRunEasing>()},
        {u"jxdirect", CExtMaker::of<CRunjxdirect>()},
        {u"AdvDir", CExtMaker::of<CRunAdvDir>()},
        {u"MoveIt", CExtMaker::of<CRunMoveIt>()},
        {u"MoveSafely2", CExtMaker::of<CRunMoveSafely2>()},
        {u"ObjectMover", CExtMaker::of<CRunObjectMover>()},
        {u"Platform", CExtMaker::of<CRunPlatform>()},
        {u"ActiveBackdrop", CExtMaker::of<CRunActiveBackdrop>()},
        {u"CalcRect", CExtMaker::of<CRunCalcRect>()},
        {u"jxhisc", CExtMaker::of<CRunjxhisc>()},
        {u"jxini", CExtMaker::of<CRunjxini>()},
        {u"CreateByName", CExtMaker::of<CRunCreateByName>()},
        {u"IIF", CExtMaker::of<CRunIIF>()},
        {u"jxrandom", CExtMaker::of<CRunjxrandom>()},
        {u"MTRandom", CExtMaker::of<CRunMTRandom>()},
        {u"StringTokenizer", CExtMaker::of<CRunStringTokenizer>()},
        {u"ForEach", CExtMaker::of<CRunForEach>()},
        {u"JxBoxA", CExtMaker::of<CRunJxBoxA>()},
        {u"JxBoxB", CExtMaker::of<CRunJxBoxB>()},
        {u"get", CExtMaker::of<CRunGet>()},
        {u"iOS", CExtMaker::of<CRuniOS>()},
        {u"iOSGetDevice", CExtMaker::of<CRuniOSGetDevice>()},
        {u"RateMe", CExtMaker::of<CRunRateMe>()},
        {u"Accelerometer", CExtMaker::of<CRunAccelerometer>()},
        {u"Location", CExtMaker::of<CRunLocation>()},
        {u"MultipleTouch", CExtMaker::of<CRunMultipleTouch>()},
        {u"Inventory", CExtMaker::of<CRunInventory>()},
        {u"WargameMap", CExtMaker::of<CRunWargameMap>()},
        {u"Flocking", CExtMaker::of<CRunFlocking>()},
        {u"AdvGameBoard", CExtMaker::of<CRunAdvGameBoard>()},
        {u"AdvPathMov", CExtMaker::of<CRunAdvPathMov>()},
        {u"GameCenterConnect", CExtMaker::of<CRunGameCenterConnect>()},
        {u"GameCenterLeaderboard", CExtMaker::of<CRunGameCenterLeaderboard>()},
        {u"GameCenterAchievements", CExtMaker::of<CRunGameCenterAchievements>()},
        {u"GameCenterAchievement", CExtMaker::of<CRunGameCenterAchievement>()},
        {u"GameCenterMultiplayer", CExtMaker::of<CRunGameCenterMultiplayer>()},
        {u"iOSVideo", CExtMaker::of<CRuniOSVideo>()},
    };
    return registry;
}
