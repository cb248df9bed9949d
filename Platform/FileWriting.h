// Files the engine writes are written whole or not at all: the bytes go to a temporary file beside
// the target, synced to the disk, which then takes the target's name; the folder is synced after.
// The file keeps its permissions (a new one has those the umask allows), and a symbolic link is
// written through to its target. A target that is no regular file (a device, a FIFO) is never
// replaced: written through as it is when the user named it as an output, refused otherwise. A
// temporary file left by a writer that was killed is removed when its folder is next written.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A file written in pieces, whole or not at all: the pieces go to a temporary file beside the target
// (its missing folders made, unless makeFolders is false: the write then fails), which takes the
// target's name at `commit`. A writer that is not committed, or that failed, removes its temporary
// file and leaves the target as it was.
class WholeFileWriter {
public:
    // A target that is there and is no regular file (a device, a FIFO, a socket) is written through
    // as it is when namedOutput (an output the user named), and refused otherwise.
    explicit WholeFileWriter(const std::string& path, bool makeFolders = true, bool namedOutput = false);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // False once any step has failed; the writer then takes nothing more.
    bool write(std::span<const uint8_t> bytes);
    // The file takes the target's name. False, with the system's reason in error, when this or any
    // earlier step failed.
    bool commit(std::string* error = nullptr);
    // Keeps *slot naming the temporary file while it has a name (null otherwise), for a signal
    // handler that must remove it when the program is stopped halfway.
    void announceTemporaryTo(const char* volatile* slot);

private:
    void failWith(std::string reason);
    void nameUnnamed();
    void announce();

    std::string path_, temporary_;
    int fd_ = -1;
    const char* volatile* announced_ = nullptr;  // where the temporary file's name is kept, if anywhere
    bool unnamed_ = false;   // the file has no name until commit
    bool keepMode_ = false;  // the file replaces one whose permissions it takes
    mode_t mode_ = 0;        // those permissions
    bool failed_ = false;
    bool through_ = false;  // the target is no regular file: written in place
    std::string reason_;
};

// Writes the bytes to the path, making its missing folders. False, with the system's reason in
// error, when any step fails; the file that was there before is then left as it was.
bool writeFileWhole(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

// Makes a new file beside the target, named as the writers' temporary files are (the target's name,
// ".part-" and six letters or digits, three random and three that check them), with the mode (the umask acting), and locks it: a lock that
// says it is being written, so that it is not taken for a dead writer's leftover. Its descriptor,
// or -1 with errno set (the name then empty).
int createBeside(const std::string& target, mode_t mode, std::string& name);

// Syncs the folder that holds the path, so that a name it was just given survives a crash too.
void syncFolderOf(const std::string& path);

// Copies what is left to read of `in` into `out`. False, with errno set, when a read or a write fails
// (a write that takes nothing is told as a full disk).
bool copyBytes(int in, int out);

}  // namespace platform
