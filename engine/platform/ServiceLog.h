#pragma once
// Log lines of the engine's platform services (settings, folders, preferences, capture). One
// place, so that these services follow whatever sink the engine log uses.
#include <string_view>

namespace engine::detail {

void ServiceLog(std::string_view message);
void ServiceLogWarning(std::string_view message);
void ServiceLogError(std::string_view message);

}  // namespace engine::detail
