/*
 * Forwards each severity to the matching Debug call, keeping the services independent of the log's
 * own interface.
 */
#include "engine/platform/ServiceLog.h"

#include "engine/runtime/Debug.h"

namespace engine::detail {

void ServiceLog(std::string_view message) { Debug::Log(message); }
void ServiceLogWarning(std::string_view message) { Debug::LogWarning(message); }
void ServiceLogError(std::string_view message) { Debug::LogError(message); }

}  // namespace engine::detail
