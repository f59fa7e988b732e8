#pragma once
// engine::Shader: how a material's pixels go onto what is painted already, as a named object that
// materials refer to. The built-in set: "Unlit/Texture" (opaque: the texel replaces the pixel,
// its alpha ignored), "Unlit/Transparent" and "Sprites/Default" (alpha blending; a material
// without a shader paints like these), "Particles/Additive" (adds the colour times its alpha).
// Find returns the shared built-in, or null for another name.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

enum class ShaderBlend { Opaque, Alpha, Additive };

class Shader : public Object {
    ENGINE_TYPE(Shader, Object)
public:
    Shader(std::string name, ShaderBlend blend) : Object(std::move(name)), blend_(blend) {}
    ShaderBlend blend() const { return blend_; }

    static std::shared_ptr<Shader> Find(std::string_view name);

private:
    ShaderBlend blend_;
};

}  // namespace engine
