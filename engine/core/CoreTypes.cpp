/*
 * Registers the core object types once per process; by-name AddComponent calls this each time, so
 * repeated calls must stay cheap.
 */
#include "engine/core/CoreTypes.h"

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

void RegisterCoreTypes() {
    static bool done = false;
    if (done) return;
    // Set before registering, so a nested call returns at once.
    done = true;
    RegisterType<Object>();
    RegisterType<GameObject>();
    RegisterType<Component>();
    RegisterType<MonoBehaviour>();
    RegisterType<Transform>();
    RegisterType<RectTransform>();
    RegisterType<Scene>();
    RegisterType<ObjectTemplate>();
}

}  // namespace engine
