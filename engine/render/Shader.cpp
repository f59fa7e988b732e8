/*
 * Finds a built-in shader by its exact, case-sensitive name.
 */
#include "engine/render/Shader.h"

#include <array>

namespace engine {

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    // Made once, on the first call; later calls hand out the same objects, so equal names give
    // equal pointers.
    static const std::array<std::shared_ptr<Shader>, 4> builtIn = {
        std::make_shared<Shader>("Unlit/Texture", ShaderBlend::Opaque),
        std::make_shared<Shader>("Unlit/Transparent", ShaderBlend::Alpha),
        std::make_shared<Shader>("Sprites/Default", ShaderBlend::Alpha),
        std::make_shared<Shader>("Particles/Additive", ShaderBlend::Additive),
    };
    for (const auto& s : builtIn)
        if (s->GetName() == name) return s;
    return nullptr;
}

}  // namespace engine
