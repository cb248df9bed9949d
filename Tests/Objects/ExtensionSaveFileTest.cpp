// An extension host's whole-file saving tells a kind why a save failed, so that it can log it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"

namespace {

TEST(ExtensionSaveFile, AFailedSaveTellsWhy) {
    char pattern[] = "/tmp/gvd-save-XXXXXX";
    // mkdtemp fills in the X characters in place, so the array must be writable.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder(pattern);
    // The temporary stream closes at the end of this statement, so the file exists before any case
    // uses it as a folder.
    std::ofstream(folder / "plain") << "a file, not a folder";
    CRunApp app;
    CRun run(&app);
    CExtension host;
    // The host finds the documents folder through the run and its app, so changing app.folders is
    // enough to redirect each save.
    host.hoAdRunHeader = &run;
    const uint8_t bytes[] = {'s', 'a', 'v', 'e', 'd'};
    struct Case {
        const char* what;
        std::string documents;
        std::u16string name;
        bool saved;
        const char* reason;  // found in the error text
    } cases[] = {
        {"a name inside the folder", folder.string(), u"slot.dat", true, ""},
        {"a name leaving the folder", folder.string(), u"../escaped.dat", false, "../escaped.dat"},
        {"a folder that is a file", (folder / "plain").string(), u"slot.dat", false, "Not a directory"},
    };
    for (const Case& c : cases) {
        app.folders.documents = c.documents;
        // A marker text shows that a successful save leaves the caller's string alone.
        std::string error = "untouched";
        EXPECT_EQ(host.saveFile(c.name, bytes, &error), c.saved) << c.what;
        if (c.saved)
            EXPECT_EQ(error, "untouched") << c.what;
        else
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // The successful case must have put its file directly in the folder.
    EXPECT_TRUE(std::filesystem::exists(folder / "slot.dat"));
    app.folders.documents = folder.string();
    EXPECT_TRUE(host.saveFile(u"again.dat", bytes));  // the reason is optional
    std::filesystem::remove_all(folder);
}

}  // namespace
