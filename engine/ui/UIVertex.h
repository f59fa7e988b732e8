#pragma once
// engine::UIVertex: one vertex of an interface mesh: a position in the element's local units
// (relative to its pivot), an 8-bit colour and a texture coordinate (0..1, v up).
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Color32.h"

namespace engine {

struct UIVertex {
    Vector3 position{};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0{};

    constexpr bool operator==(const UIVertex&) const = default;
};

}  // namespace engine
