// The extension classes built into the engine: one line per class, a table name and the maker made
// from the class ({u"IIF", CExtMaker::of<CRunIIF>()}). The table is read when the name table is
// first used; a class that registered itself through a static object would be lost, since the
// engine is a static library whose unreferenced objects are not linked.
#include <vector>

#include "CExtLoad.h"
#include "Logic/CRunCreateByName.h"
#include "Logic/CRunForEach.h"
#include "Logic/CRunIIF.h"
#include "Logic/CRunMTRandom.h"
#include "Logic/CRunStringTokenizer.h"
#include "Logic/CRunjxrandom.h"

std::span<const CExtRegistration> extensionRegistry() {
    static const std::vector<CExtRegistration> registry = {
        {u"CreateByName", CExtMaker::of<CRunCreateByName>()},
        {u"IIF", CExtMaker::of<CRunIIF>()},
        {u"jxrandom", CExtMaker::of<CRunjxrandom>()},
        {u"MTRandom", CExtMaker::of<CRunMTRandom>()},
        {u"StringTokenizer", CExtMaker::of<CRunStringTokenizer>()},
        {u"ForEach", CExtMaker::of<CRunForEach>()},
    };
    return registry;
}
