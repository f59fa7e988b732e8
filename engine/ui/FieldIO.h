#pragma once
// Reading and writing the template fields of interface components: enumerations travel as their
// names (numbers are accepted too), object references as paths (ObjectPath).
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "engine/render/Color32.h"

namespace engine::uifields {

template <class E, std::size_t N>
E ReadEnum(const Value& v, const std::array<const char*, N>& names, E fallback) {
    if (v.IsNumber()) {
        auto i = v.AsInt(-1);
        return (i >= 0 && i < static_cast<std::int64_t>(N)) ? static_cast<E>(i) : fallback;
    }
    if (v.IsString())
        for (std::size_t i = 0; i < N; ++i)
            if (v.AsString() == names[i]) return static_cast<E>(i);
    return fallback;
}

template <class E, std::size_t N>
Value WriteEnum(E e, const std::array<const char*, N>& names) {
    auto i = static_cast<std::size_t>(e);
    return i < N ? Value(names[i]) : Value(static_cast<int>(i));
}

// Logs one error per field of `fields` that the component does not write itself (its
// Serialize is the list of its fields), when `self` is the component's own class; base classes
// pass their name and are skipped, so the most derived class checks once.
void ReportUnknownFields(const Component& component, const char* self, const Value& fields);

// 0..1 float channels to 8 bits, rounded, clamped.
Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);

}  // namespace engine::uifields
