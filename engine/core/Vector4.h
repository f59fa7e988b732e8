#pragma once
// Plain 4D vector (sprite borders: left, bottom, right, top).

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Vector4 zero() { return {0, 0, 0, 0}; }
    constexpr bool operator==(const Vector4&) const = default;
};

}  // namespace engine
