/*
 * Awake subscribes to scene loads; the first load runs the hub's Cleanup and ends the
 * subscription, with the destructor covering a helper destroyed earlier.
 */
#include "lua/MessengerHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "lua/Messenger.h"

MessengerHelper::~MessengerHelper() {
    if (sceneLoadedId_ >= 0) engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
}

void MessengerHelper::Awake() {
    engine::Object::DontDestroyOnLoad(gameObject());
    sceneLoadedId_ = engine::SceneManager::AddSceneLoaded(
        [self = engine::Ref<MessengerHelper>(this)](engine::Scene*, engine::LoadSceneMode) {
            if (MessengerHelper* helper = self.Get()) helper->OnSceneLoaded();
        });
}

void MessengerHelper::OnSceneLoaded() {
    Messenger::Cleanup();
    engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
    // Marks the subscription as gone, so the destructor does not remove the id again.
    sceneLoadedId_ = -1;
}
