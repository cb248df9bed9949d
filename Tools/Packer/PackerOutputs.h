// The files a pack makes (the data file, the video clips and the other files beside it), made so that
// a pack that fails leaves every file that was there as it was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace packer {

// Each file is written whole under a temporary name in its target's folder; only once every one is
// written do they take their names, in the order they were added (the data file is added last, so
// that it takes its name after the files beside it). A failure on the way, or an Outputs destroyed
// before `commit`, removes the temporary files and the folders it made, and leaves every old file as
// it was, byte for byte. A target that is a symbolic link is written through to the file it names,
// and a file that was there keeps its permissions; a target the user named that is a device or a
// FIFO is written through as it is (at once), never replaced, and any other such target is refused. A signal that ends the run (an interrupt, a
// termination, a hang-up) while one is being written removes them the same way; the names change
// with those signals held back, so that they come after all have changed or all are back.
class Outputs {
public:
    Outputs();
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // A file no output may be (the description read): an output that is it, under any name, is refused.
    void protect(const std::string& input) { input_ = input; }
    // The bytes of the file `target`: false, with the error naming it, when they cannot be written.
    // `named` for the output the user named (the data file), which may be a device or a FIFO.
    bool add(const std::string& target, std::span<const uint8_t> bytes, std::string& error, bool named = false);
    // A file that `write` makes at the path it is given (a temporary one), answering false with the
    // reason when it cannot.
    using PathWriter = std::function<bool(const std::string& path, std::string& reason)>;
    bool add(const std::string& target, const PathWriter& write, std::string& error);
    // Every file takes its name; false, with the error, when one cannot, every old file then put back.
    bool commit(std::string& error);

private:
    struct File {
        std::string target;     // the file written, its links followed
        std::string temporary;  // the new bytes until they take the target's name
        std::string kept;       // the old file's second name while the names change; empty for none
        mode_t mode = 0;  // the permissions of the file it replaces, when it existed (a new one has the umask's)
        bool existed = false;
        bool through = false;  // a device or a FIFO: written in place, no temporary
        bool aside = false;    // the old file takes the kept name only as the new one takes its own
        int locked = -1;       // the temporary file held open, its lock saying it is being written
    };
    bool begin(const std::string& target, File*& made, int& fd, std::string& error, bool named);
    bool finish(File& file, int fd, std::string& error);
    void undo();
    void unlock();
    static void onSignal(int signal);

    std::string input_;
    std::vector<File> files_;
    std::vector<std::string> madeFolders_;  // the folders made for the files, outermost first
    size_t held_ = 0;  // the files held open (locked) until they take their names
    bool committed_ = false;
    bool listening_ = false;  // the signal handler is this one's
};

// Whether the target (its links followed) is there and is neither a regular file nor a folder: a
// device or a FIFO, which is written through.
bool writtenThrough(const std::string& target);

// Whether the two paths name one file (one spelling and another, a hard link or a symbolic link);
// false when either is not there.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace packer
