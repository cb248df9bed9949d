// A library of the system opened when it is first needed rather than at start-up, so that a game
// that never uses it neither maps it nor waits for it to load. Once opened it stays for the life of
// the process (its threads and handlers may outlive any one user), and so does a failure to open it.
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
public:
    // The file is the library's run-time name, such as "libcurl.so.4"; nothing is opened yet.
    explicit SharedLibrary(std::string file) : file_(std::move(file)) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library (once); answers whether it is open.
    bool open();
    // Points the function at the library's function of that name; false when the library is not
    // open or has no such function.
    template <class F>
    bool bind(F*& function, const char* name) {
        function = reinterpret_cast<F*>(address(name));
        return function != nullptr;
    }
    const std::string& file() const { return file_; }
    // Why the library or one of its functions could not be had; empty while nothing failed.
    const std::string& error() const { return error_; }

    // Tests make a library look missing (or present again) to the users that ask `hidden`: the
    // file, and every file whose name begins with it ("libcurl.so" hides "libcurl.so.4").
    static void setHidden(const std::string& file, bool hidden);
    static bool hidden(const std::string& file);

private:
    void* address(const char* name);

    std::string file_;
    std::string error_;
    void* handle_ = nullptr;
    bool tried_ = false;
};

}  // namespace platform
