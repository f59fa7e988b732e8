/*
 * Reads and writes text through SDL while its video subsystem runs, and through a function-local
 * string otherwise. SetText fills that string either way, so text set here outlasts the video
 * subsystem.
 */
#include "engine/runtime/Clipboard.h"

#include <SDL.h>

namespace engine {

namespace {
std::string& Kept() {
    static std::string text;
    return text;
}
bool Desktop() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

std::string Clipboard::GetText() {
    if (Desktop()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        // SDL allocates the returned text, so it is copied first and then released here.
        SDL_free(t);
        return out;
    }
    return Kept();
}

void Clipboard::SetText(const std::string& text) {
    if (Desktop()) SDL_SetClipboardText(text.c_str());
    Kept() = text;
}

void Clipboard::Reset() { Kept().clear(); }

}  // namespace engine
