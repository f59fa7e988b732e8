#include "util/PoolCleaner.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "util/PoolRegistry.h"

namespace util {

PoolCleaner::~PoolCleaner() {
    if (sceneLoadedId_ >= 0) engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
}

void PoolCleaner::Init() {
    MonoSingleton<PoolCleaner>::Init();
    // A second component of this type (added by hand) stays inert: only the recorded instance
    // subscribes, so one scene load empties the pools once.
    if (Instance() != this || sceneLoadedId_ >= 0) return;
    sceneLoadedId_ = engine::SceneManager::AddSceneLoaded(
        [self = engine::Ref<PoolCleaner>(this)](engine::Scene*, engine::LoadSceneMode) {
            if (PoolCleaner* cleaner = self.Get()) cleaner->OnSceneLoaded();
        });
}

void PoolCleaner::OnSceneLoaded() {
    ++cleanCount_;
    PoolRegistry::ClearAll();
}

}  // namespace util
