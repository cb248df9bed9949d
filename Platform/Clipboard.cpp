#include "Clipboard.h"

#include <SDL2/SDL.h>

namespace platform {

std::string SystemClipboard::text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return std::string();
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::string();
    std::string out(text);
    SDL_free(text);
    return out;
}

bool SystemClipboard::setText(const std::string& utf8) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

}  // namespace platform
