/*
 * Gives the game facts about the machine, the state of the ad banner and the application's
 * life-cycle events. Creation registers the object with its own application and copies the device
 * texts, which the expressions then return. The ad conditions and the ad action go instead to the
 * controller of the root application, looked up at each use because it may be null.
 */
#include "Device/CRuniOS.h"

#include "CActExtension.h"
#include "CExtension.h"
#include "CIAdViewController.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "DeviceInfo.h"
#include "StringUtilities.h"
#include "UrlOpener.h"

bool CRuniOS::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    app = ho != nullptr ? ho->getApplication() : nullptr;
    // The application keeps a plain pointer, which destroyRunObject must clear before this object
    // goes.
    if (app != nullptr) app->iOSObject = static_cast<CObject*>(ho);
    deviceName = utf8ToText(platform::deviceName());
    systemName = utf8ToText(platform::systemName());
    systemVersion = utf8ToText(platform::systemVersion());
    // The platform's order is kept, so index 0 in expression 6 is the first language it listed.
    for (const std::string& tag : platform::preferredLanguages()) languages.push_back(utf8ToText(tag));
    return true;
}

void CRuniOS::destroyRunObject(bool) {
    // Another object of the kind may have registered since: its registration stays.
    if (app != nullptr && app->iOSObject == static_cast<CObject*>(ho)) app->iOSObject = nullptr;
    app = nullptr;
}

CIAdViewController* CRuniOS::adController() const {
    CRunApp* root = ho != nullptr ? ho->getRootApplication() : nullptr;
    return root != nullptr ? root->iAdViewController : nullptr;
}

bool CRuniOS::condition(int32_t num, CCndExtension*) {
    // The flag tells that the condition is being tested for a raised event, not polled by another
    // one.
    const bool raised = ho != nullptr && (ho->hoFlags & CObject::HOF_TRUEEVENT) != 0;
    switch (num) {
        case CND_ADSOK: {
            CIAdViewController* ads = adController();
            // Without a controller the ads count as fine, whereas CND_ADSHOWN below counts them as
            // not shown.
            return ads == nullptr || ads->bAdOK;
        }
        case CND_REACTIVATED:
        case CND_MEMORYWARNING: return raised;
        case CND_DEACTIVATED: return true;
        case CND_ADSHOWN: {
            CIAdViewController* ads = adController();
            return ads != nullptr && ads->bShown;
        }
        default: return false;
    }
}

void CRuniOS::action(int32_t num, CActExtension* act) {
    if (act == nullptr) return;
    switch (num) {
        case ACT_OPENURL: platform::urlOpener().open(textToUtf8(act->getParamExpString(rh, 0))); break;
        case ACT_AUTHORISEADS: {
            const int32_t v = act->getParamExpression(rh, 0);
            // Only the low byte decides: 1 and -1 authorise the ads, 0 and 256 do not.
            if (CIAdViewController* ads = adController()) ads->setAdAuthorised((v & 0xFF) != 0);
            break;
        }
        default: break;  // vibrating: a desktop has nothing to vibrate
    }
}

CValue* CRuniOS::expression(int32_t num) {
    if (rh == nullptr) return nullptr;
    switch (num) {
        case 0: return rh->getTempString(u"");
        case 1: return rh->getTempString(deviceName);
        case 2: return rh->getTempString(systemName);
        case 3: return rh->getTempString(systemVersion);
        case 4:
        case 5: return rh->getTempString(u"Desktop");
        case 6: {
            CValue* v = ho != nullptr ? ho->getExpParam() : nullptr;
            const int32_t index = v != nullptr ? v->getInt() : -1;
            // Indexes start at 0: with two languages, 0 and 1 are valid. A missing parameter
            // becomes -1 and gives an empty text.
            if (index < 0 || static_cast<size_t>(index) >= languages.size()) return rh->getTempString(u"");
            return rh->getTempString(languages[static_cast<size_t>(index)]);
        }
        case 7: return rh->getTempValue(static_cast<int32_t>(languages.size()));
        default: return nullptr;
    }
}
