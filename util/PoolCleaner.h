#pragma once
// PoolCleaner: the persistent helper component of the shared utilities. It lives under "Boot"
// across scene changes and, whenever a scene has been loaded, empties every pool registered with
// PoolRegistry, so objects pooled for one scene do not pile up across the run. Created once by
// SharedUtilities::Startup. Main thread only.
#include "launch/MonoSingleton.h"

namespace engine {
class Scene;
}

namespace util {

class PoolCleaner : public MonoSingleton<PoolCleaner> {
    ENGINE_TYPE(PoolCleaner, engine::Component)

public:
    PoolCleaner() = default;
    ~PoolCleaner() override;

    // Scene loads seen so far (each one emptied the pools).
    int cleanCount() const { return cleanCount_; }

protected:
    void Init() override;

private:
    void OnSceneLoaded();

    int sceneLoadedId_ = -1;
    int cleanCount_ = 0;
};

}  // namespace util
