/*
 * Logs a listener's failure, keeping Debug.h out of the event template's header.
 */
#include "engine/ui/UIEvent.h"

#include "engine/runtime/Debug.h"

namespace engine::detail {

void LogListenerFailure(const char* what) { Debug::LogException(std::string("UIEvent listener failed: ") + what); }

}  // namespace engine::detail
