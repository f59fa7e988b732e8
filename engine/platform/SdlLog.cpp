#include "engine/platform/SdlLog.h"

#include <SDL.h>

#include <string>

#include "engine/runtime/Debug.h"

namespace engine {

namespace {
// Every priority as an ordinary line: what SDL reports that matters, the caller reports itself
// in its own words (the window or the device that does not open).
void ToDebug(void*, int, SDL_LogPriority, const char* message) { Debug::Log(std::string("SDL: ") + message); }
}  // namespace

void RouteSdlLog() { SDL_LogSetOutputFunction(&ToDebug, nullptr); }

}  // namespace engine
