/*
 * Registers the timeline classes and a bundle loader that parses JSON bytes and remembers the
 * result by name, once per process.
 */
#include "engine/timeline/TimelineTypes.h"

#include <string>
#include <vector>

#include "engine/assets/AssetTypes.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineFormat.h"

namespace engine {

void RegisterTimelineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<PlayableDirector>();
    RegisterType<TimelineAsset>();
    AssetTypes::Register("TimelineAsset", [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto timeline = TimelineFormat::Parse(name, text, error);
        // A failed parse gives null, which Remember ignores; the loader then returns null with
        // error set.
        TimelineFormat::Remember(timeline);
        return std::static_pointer_cast<Object>(timeline);
    });
}

}  // namespace engine
