// gvdpack: turns a JSON description of a game into an application data file.
//   gvdpack GAME.json OUT.gvd
// The description's form is in Tools/Packer/README.md (and, in short, PackerGame.cpp).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "PackerGame.h"
#include "PackerJson.h"
#include "PackerKinds.h"
#include "PackerOutputs.h"
#include "AppFolders.h"
#include "StringUtilities.h"

namespace {

using packer::json;
using namespace packer;

// One line whatever the names in it hold: a line end in a name is written "\n" (or "\r"), so a file
// named with one does not split the refusal in two.
bool fail(const std::string& line) {
    const std::string one = platform::oneLine(line);
    std::fprintf(stderr, "gvdpack: %s\n", one.c_str());
    return false;
}

// The description read, which is never destroyed (the run ends with it): a failure, out of memory
// among them, never has it destroyed on the way out, a destruction that allocates.
json* description = nullptr;

int pack(int argc, char** argv) {
    if (argc != 3) return fail("usage: gvdpack GAME.json OUT.gvd"), 2;
    if (!kindsRegisteredTwice().empty()) return fail("two block writers for the kind " + textToUtf8(kindsRegisteredTwice().front())), 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string("cannot open ") + argv[1]), 1;
    std::stringstream text;
    text << in.rdbuf();
    description = new json;
    json& j = *description;
    std::string error;
    if (!parseDescription(std::move(text).str(), j, error))
        return fail(std::string(argv[1]) + (error.empty() ? " is not valid JSON" : ": " + error)), 1;
    AppDescription app;
    // A folder where the data file goes would take no file; refused before the files beside it are written.
    if (std::filesystem::is_directory(argv[2])) return fail(std::string("cannot write ") + argv[2] + ": it is a folder"), 1;
    // The whole description is read, the files beside the data file checked without being written,
    // and every field of every object must have been read by then; only then is anything written.
    if (!describeGame(j, argv[2], app, error)) return fail(std::string(argv[1]) + ": " + error), 1;
    // The data file is made (and anything that throws has thrown) before a file is written; every
    // file is written under a temporary name, and the data file takes its name after the files beside
    // it. A pack that fails on the way leaves every file as it was.
    const std::vector<uint8_t> bytes = writeApplication(app);
    Outputs outputs;
    outputs.protect(argv[1]);
    if (!writeBeside(j, argv[2], &outputs, error) || !outputs.add(argv[2], bytes, error) || !outputs.commit(error))
        return fail(error), 1;
    return 0;
}

// Memory held back for the way out of a failed allocation: given back at the first, so that what
// runs while the failure unwinds, and the line that says it, have room.
void* reserve = nullptr;
constexpr size_t RESERVE_BYTES = 16 << 20;

void outOfMemory() {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

}  // namespace

int main(int argc, char** argv) {
    // The readers answer errors as values; what still throws (a writer's own limit, memory) ends the
    // run with one line rather than an abort.
    reserve = std::malloc(RESERVE_BYTES);
    std::set_new_handler(outOfMemory);
    try {
        return pack(argc, argv);
    } catch (const std::bad_alloc&) {
        // Said without making a string.
        std::fprintf(stderr, "gvdpack: %s: cannot be packed: out of memory\n", argc > 1 ? argv[1] : "gvdpack");
        return 1;
    } catch (const std::exception& e) {
        return fail(std::string(argc > 1 ? argv[1] : "gvdpack") + ": cannot be packed: " + e.what()), 1;
    } catch (...) {
        return fail(std::string(argc > 1 ? argv[1] : "gvdpack") + ": cannot be packed"), 1;
    }
}
