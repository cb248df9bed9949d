// gvdpack: turns a JSON description of a game into an application data file.
//   gvdpack GAME.json OUT.gvd
// The description's form is in Tools/Packer/README.md (and, in short, PackerGame.cpp).
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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

// The description's bytes, read whole. False, with the error, when the file cannot be opened or
// read; out of memory throws, as elsewhere.
bool readDescription(const char* path, std::string& text, std::string& error) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return error = std::string("cannot open ") + path, false;
    // Room for the whole file at once: a text grown as it is read would take up to twice its size.
    struct stat status {};
    if (::fstat(::fileno(in), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        text.reserve(static_cast<size_t>(status.st_size) + 1);
    char block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
    const bool failed = std::ferror(in) != 0;
    const int reason = errno;
    std::fclose(in);
    if (failed) return error = std::string("cannot read ") + path + ": " + std::strerror(reason), false;
    return true;
}

// The description read, which is never destroyed (the run ends with it): a failure, out of memory
// among them, never has it destroyed on the way out, a destruction that allocates.
json* description = nullptr;

int pack(int argc, char** argv) {
    if (argc != 3) return fail("usage: gvdpack GAME.json OUT.gvd"), 2;
    if (!kindsRegisteredTwice().empty()) return fail("two block writers for the kind " + textToUtf8(kindsRegisteredTwice().front())), 2;
    std::string text, error;
    // Read whole: a failure on the way (out of memory among them) is said, never taken for a cut text.
    if (!readDescription(argv[1], text, error)) return fail(error), 1;
    description = new json;
    json& j = *description;
    // The parser ends the text at a NUL byte: whatever follows one would be dropped unseen.
    if (text.find('\0') != std::string::npos) return fail(std::string(argv[1]) + " is not valid JSON"), 1;
    if (!parseDescription(std::move(text), j, error))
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
    // A data file written through a device or a FIFO has no folder of its own: no files beside it.
    const bool besideToo = !writtenThrough(argv[2]);
    if ((besideToo && !writeBeside(j, argv[2], &outputs, error)) || !outputs.add(argv[2], bytes, error, true) || !outputs.commit(error))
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
    // A write past a file-size limit fails as any write does (EFBIG), rather than end the run; so
    // does a write into a FIFO or pipe whose reader has gone (EPIPE).
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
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
