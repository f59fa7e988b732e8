#pragma once
// MessengerHelper: the component the hub creates on its own scene object; it survives scene
// changes and clears the hub's non-permanent events at the first scene load only.
#include "engine/core/Component.h"

class MessengerHelper : public engine::Component {
    ENGINE_TYPE(MessengerHelper, engine::Component)

public:
    ~MessengerHelper() override;
    void Awake() override;

private:
    void OnSceneLoaded();
    int sceneLoadedId_ = -1;
};
