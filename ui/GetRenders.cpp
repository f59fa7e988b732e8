/*
 * Builds the whole list in one pass, raising render queues on the way, and logs it as a single
 * message, which is empty when no renderer is found.
 */
#include "ui/GetRenders.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Debug.h"

void GetRenders::Start() {
    std::string text;
    for (engine::Renderer* renderer : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        // A component's name is its object's name.
        const std::string& objectName = renderer->gameObject()->GetName();
        text += fmt::format("{0} {1} {2}\n", objectName, objectName, renderer->TypeName());
        // A renderer without a material is still listed.
        if (engine::Material* own = renderer->material()) own->renderQueue = DEBUG_RENDER_QUEUE;
    }
    engine::Debug::Log(text);
}
