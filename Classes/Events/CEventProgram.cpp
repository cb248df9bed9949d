#include "CEventProgram.h"

#include "CFile.h"

CEventProgram::CEventProgram(CRunApp* application) : app(application) {}

CEventProgram::~CEventProgram() = default;

bool CEventProgram::load(CFile& file) { return !file.failed(); }
