#include "Clipboard.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstring>

namespace platform {

namespace {

// How long an owner that says nothing is waited for, as SDL waits for its own request.
constexpr int64_t kAnswerMillis = 1000;

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the next event of the type for the window, until the deadline; false when none came.
bool waitFor(Display* d, Window w, int type, XEvent& event, int64_t deadline) {
    for (;;) {
        while (XPending(d) > 0) {
            XNextEvent(d, &event);
            if (event.type == type && event.xany.window == w) return true;
        }
        const int64_t left = deadline - nowMillis();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

// Reads the property whole (and deletes it); false when it is not there.
bool takeProperty(Display* d, Window w, Atom property, std::string& data, Atom& type, int& format) {
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &items, &after,
                           &bytes) != Success)
        return false;
    if (bytes != nullptr) {
        // Items of 8 bits are bytes; wider ones come as longs.
        const size_t size = format == 8 ? items : format == 16 ? items * sizeof(short) : items * sizeof(long);
        data.assign(reinterpret_cast<const char*>(bytes), size);
        XFree(bytes);
    } else {
        data.clear();
    }
    return type != None;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 0 : c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 4;
        if (n == 4 || n >= s.size() - i) return false;
        for (size_t k = 1; k <= n; k++)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

std::string latin1ToUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The text of the data the owner gave, as UTF-8, by the type it gave it as.
std::string decode(Display* d, const std::string& data, Atom type, int format) {
    if (format != 8) return std::string();
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False), compound = XInternAtom(d, "COMPOUND_TEXT", False);
    const Atom plainUtf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
    if (type == utf8 || type == plainUtf8) return data;
    if (type == XA_STRING) return latin1ToUtf8(data);  // STRING is Latin-1
    if (type == compound) {
        XTextProperty property{reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), type, 8,
                               static_cast<unsigned long>(data.size())};
        char** list = nullptr;
        int count = 0;
        std::string out;
        if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && list != nullptr) {
            for (int i = 0; i < count; i++) out += list[i];
            XFreeStringList(list);
        }
        return out;
    }
    // Another type (text/plain, TEXT as the owner names it): UTF-8 when it reads as such.
    return validUtf8(data) ? data : latin1ToUtf8(data);
}

enum class Answer { Given, Refused, Silent };

// An error of a request of ours (the owner gone halfway) fails that request, not the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Asks the clipboard's owner for its text as the target.
Answer askFor(Display* d, Window w, Atom target, std::string& text) {
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), property = XInternAtom(d, "GVD_CLIPBOARD", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XConvertSelection(d, clipboard, target, property, w, CurrentTime);
    XFlush(d);
    XEvent event;
    if (!waitFor(d, w, SelectionNotify, event, nowMillis() + kAnswerMillis)) return Answer::Silent;
    if (event.xselection.property == None) return Answer::Refused;
    std::string data;
    Atom type = None;
    int format = 0;
    if (!takeProperty(d, w, property, data, type, format)) return Answer::Refused;
    if (type == incr) {
        // A large text comes in parts, each put in the property once the last was taken; an empty
        // part ends it.
        std::string whole, part;
        for (;;) {
            do {
                if (!waitFor(d, w, PropertyNotify, event, nowMillis() + kAnswerMillis)) return Answer::Silent;
            } while (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue);
            if (!takeProperty(d, w, property, part, type, format)) return Answer::Silent;
            if (part.empty()) break;
            whole += part;
        }
        data = std::move(whole);
    }
    text = decode(d, data, type, format);
    return Answer::Given;
}

}  // namespace

std::string x11ClipboardText(const char* displayName) {
    Display* d = XOpenDisplay(displayName);
    if (d == nullptr) return std::string();
    std::string text;
    if (XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)) != None) {
        XErrorHandler before = XSetErrorHandler(ignoreError);
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, w, PropertyChangeMask);
        // The first target given; an owner that does not answer is not asked again.
        for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"}) {
            const Answer answer = askFor(d, w, XInternAtom(d, target, False), text);
            if (answer != Answer::Refused) break;
        }
        XDestroyWindow(d, w);
        XSync(d, False);
        XSetErrorHandler(before);
    }
    XCloseDisplay(d);
    return text;
}

std::string SystemClipboard::text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return std::string();
    char* text = SDL_GetClipboardText();
    std::string out(text != nullptr ? text : "");
    SDL_free(text);
    // SDL asks an X owner for UTF-8 text only: one that offers the older targets is asked for them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (out.empty() && driver != nullptr && std::strcmp(driver, "x11") == 0) out = x11ClipboardText(nullptr);
    return out;
}

bool SystemClipboard::setText(const std::string& utf8) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

}  // namespace platform
