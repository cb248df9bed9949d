// The extension classes built into the engine: one line per class, a table name and the maker made
// from the class ({u"IIF", CExtMaker::of<CRunIIF>()}). The table is read when the name table is
// first used; a class that registered itself through a static object would be lost, since the
// engine is a static library whose unreferenced objects are not linked.
#include <vector>

#include "CExtLoad.h"
#include "Data/CRunJxArray.h"
#include "Data/CRunjxclock.h"
#include "Data/CRunparser.h"
#include "GameService/CRunGameCenterAchievement.h"
#include "GameService/CRunGameCenterAchievements.h"
#include "GameService/CRunGameCenterConnect.h"
#include "GameService/CRunGameCenterLeaderboard.h"
#include "GameService/CRunGameCenterMultiplayer.h"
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
#include "Motion/CRunjxdirect.h"
#include "Motion/CRunquandrel_movement_controller.h"
#include "Utility/CRunActiveBackdrop.h"
#include "Utility/CRunCalcRect.h"
#include "Utility/CRunjxhisc.h"
#include "Utility/CRunjxini.h"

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
        {u"GameCenterConnect", CExtMaker::of<CRunGameCenterConnect>()},
        {u"GameCenterLeaderboard", CExtMaker::of<CRunGameCenterLeaderboard>()},
        {u"GameCenterAchievements", CExtMaker::of<CRunGameCenterAchievements>()},
        {u"GameCenterAchievement", CExtMaker::of<CRunGameCenterAchievement>()},
        {u"GameCenterMultiplayer", CExtMaker::of<CRunGameCenterMultiplayer>()},
    };
    return registry;
}
