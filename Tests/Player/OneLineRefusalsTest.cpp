// The player's and the packer's refusals stay one line when a file's name holds a line end.
#include <gtest/gtest.h>

#include <fstream>

#include "Player/PlayerSupport.h"

namespace one_line_refusals_test {

// Runs the player and the packer on paths holding a line feed or carriage return, each run failing
// for its own reason, and checks that the refusal exits non-zero, takes one line and shows the
// name escaped.
TEST(OneLineRefusals, ANameHoldingALineEndIsWrittenOnOneLine) {
    TempFolder tmp;
    const std::string odd = tmp.file("two\nlines\r.gvd");
    const std::string json = tmp.file("bad\nname.json");
    std::ofstream(json) << "{ not json";
    const std::string folderOut = tmp.file("out\nfolder");
    std::filesystem::create_directory(folderOut);
    std::ofstream(tmp.file("game.json")) << R"({"frames": [{"name": "One"}]})";
    // The dump case needs a game that loads, so that its only failure is the dump's folder, which
    // is never created.
    ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")}).status, 0);
    const struct {
        const char* program;
        std::vector<std::string> args;
        // Spelt with a backslash and a letter where the name has the control character, so a name
        // printed raw does not match.
        std::string says;
    } cases[] = {
        {GVD_PLAYER_PATH, {"--headless", odd}, "two\\nlines\\r.gvd"},                     // no such file
        {GVD_PLAYER_PATH, {"--headless", "--ticks", "1", "--dump", tmp.file("no\ndir/d.json"), tmp.file("game.gvd")},
         "cannot write the dump " + tmp.file("no\\ndir/d.json")},
        {GVD_PACKER_PATH, {tmp.file("missing\n.json"), tmp.file("o.gvd")}, "missing\\n.json"},
        {GVD_PACKER_PATH, {json, tmp.file("o.gvd")}, "bad\\nname.json"},
        {GVD_PACKER_PATH, {tmp.file("game.json"), folderOut}, "out\\nfolder: it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        PlayerResult r = runProgram(c.program, c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.errorLines(), 1) << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    }
}

}  // namespace one_line_refusals_test
