#include "COIList.h"

#include "CFile.h"

COIList::COIList() = default;
COIList::~COIList() = default;

bool COIList::preLoad(CFile& file) { return !file.failed(); }
