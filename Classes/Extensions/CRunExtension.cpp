// The base behaviour of the extension objects. The base answers of handleRunObject and expression
// live here, apart from the host's calls of them, so that those compile to the plain virtual call
// rather than a test for the base's own routine first: the calls that matter reach a kind's own.
#include "CRunExtension.h"

#include "CExtension.h"

void CRunExtension::initialize(CExtension* host) {
    ho = host;
    rh = host != nullptr ? host->hoAdRunHeader : nullptr;
}

int32_t CRunExtension::handleRunObject() { return REFLAG_ONESHOT; }

CValue* CRunExtension::expression(int32_t) { return nullptr; }

std::u16string CRunExtension::description() { return ho != nullptr ? ho->description() : std::u16string(); }
