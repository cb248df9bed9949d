// Any bytes as an INI file, read, changed, written and read again through a temporary Documents
// folder: no crash, no read beyond the file, and a value stored is the value read back.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>
#include <string>

#include "CIni.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "FuzzTemporaryFolder.h"

namespace {

CRunApp& application() {
    static CRunApp* app = applicationInTemporaryFolder("/tmp/gvd-fuzz-ini");
    return *app;
}

}  // namespace

// The first byte gives the number of operation bytes that follow it; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    CRunApp& app = application();
    size_t nOps = std::min<size_t>(data[0] % 32, size - 1);
    const uint8_t* ops = data + 1;
    std::span<const uint8_t> file(data + 1 + nOps, size - 1 - nOps);
    if (!platform::writeFileWhole(app.folders.documents + "/f.ini", file)) return 0;

    std::u16string name = u"f.ini";
    {
        CIni ini(&app);
        ini.loadIni(name);
        for (size_t i = 0; i < nOps; i++) {
            uint8_t op = ops[i];
            std::u16string section = u"S" + std::u16string(1, char16_t(u'0' + (op >> 5)));
            std::u16string key = u"k" + std::u16string(1, char16_t(u'0' + ((op >> 2) & 7)));
            std::u16string value = u"v" + std::u16string(1, char16_t(u'0' + (i % 10)));
            switch (op & 3) {
                case 0:
                    ini.writePrivateProfileString(section, key, value, name);
                    check(ini.getPrivateProfileString(section, key, u"", name) == value);
                    break;
                case 1: ini.getPrivateProfileString(section, key, u"d", name); break;
                case 2: ini.deleteItem(section, key, name); break;
                default: ini.deleteGroup(section, name); break;
            }
        }
        // Every section and key the file names is looked up.
        for (int32_t i = 0; i < ini.strings().size() && i < 64; i++) {
            std::u16string line(ini.strings().get(i));
            ini.findSection(line);
            ini.findKey(i, line);
        }
        ini.writePrivateProfileString(u"Fuzz", u"last", u"value", name);
        ini.saveIni();
    }
    CIni again(&app);
    check(again.getPrivateProfileString(u"fuzz", u"LAST", u"", name) == u"value");
    return 0;
}
