/*
 * Reports a failed handler's message to the debug log as an exception.
 */
#include "engine/ui/ExecuteEvents.h"

#include <string>

#include "engine/runtime/Debug.h"

namespace engine::detail {

void LogHandlerFailure(const char* what) { Debug::LogException(std::string("pointer event handler failed: ") + what); }

}  // namespace engine::detail
