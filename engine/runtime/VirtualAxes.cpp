/*
 * Turns key states and mouse movement into named axis values, kept in one table that Reset fills.
 * Update, called once per frame, writes the smoothed and the raw value of each axis; Get and
 * GetRaw only read back what the last Update left. The button calls do not use those values: they
 * put the caller's query to the bound keys at the moment of the call, so they need no Update
 * first.
 */
#include "engine/runtime/VirtualAxes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Buttons move at once: their value is 1 in the frame their key goes down.
constexpr float BUTTON_SPEED = 1000;
constexpr float MOUSE_SENSITIVITY = 0.1f;

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

bool AnyOf(const std::vector<KeyCode>& keys, const VirtualAxes::KeyQuery& query) {
    return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return query(k); });
}

}  // namespace

VirtualAxes::VirtualAxes() { Reset(); }

void VirtualAxes::Reset() {
    using K = KeyCode;
    auto keys = [](std::string name, std::vector<K> negative, std::vector<K> positive) {
        Axis a;
        a.name = std::move(name);
        a.negative = std::move(negative);
        a.positive = std::move(positive);
        return a;
    };
    auto button = [&](std::string name, std::vector<K> positive) {
        Axis a = keys(std::move(name), {}, std::move(positive));
        a.gravity = a.sensitivity = BUTTON_SPEED;
        return a;
    };
    auto mouse = [](std::string name, Source source) {
        Axis a;
        a.name = std::move(name);
        a.source = source;
        a.sensitivity = MOUSE_SENSITIVITY;
        a.snap = false;
        return a;
    };
    axes_ = {
        keys("Horizontal", {K::LeftArrow, K::A}, {K::RightArrow, K::D}),
        keys("Vertical", {K::DownArrow, K::S}, {K::UpArrow, K::W}),
        mouse("Mouse X", Source::MouseX),
        mouse("Mouse Y", Source::MouseY),
        button("Fire1", {K::LeftControl, K::Mouse0}),
        button("Fire2", {K::LeftAlt, K::Mouse1}),
        button("Fire3", {K::LeftShift, K::Mouse2}),
        button("Jump", {K::Space}),
        button("Submit", {K::Return, K::KeypadEnter, K::Space}),
        button("Cancel", {K::Escape}),
    };
}

const VirtualAxes::Axis* VirtualAxes::Find(std::string_view name) const {
    for (const Axis& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}

bool VirtualAxes::Has(std::string_view name) const { return Find(name) != nullptr; }

float VirtualAxes::Get(std::string_view name) const {
    const Axis* a = Find(name);
    return a ? a->value : 0;
}

float VirtualAxes::GetRaw(std::string_view name) const {
    const Axis* a = Find(name);
    return a ? a->raw : 0;
}

bool VirtualAxes::Button(std::string_view name, const KeyQuery& held) const {
    const Axis* a = Find(name);
    return a && (AnyOf(a->positive, held) || AnyOf(a->negative, held));
}

bool VirtualAxes::ButtonDown(std::string_view name, const KeyQuery& down) const {
    const Axis* a = Find(name);
    return a && (AnyOf(a->positive, down) || AnyOf(a->negative, down));
}

// Up once the last of its keys is let go.
bool VirtualAxes::ButtonUp(std::string_view name, const KeyQuery& up, const KeyQuery& held) const {
    const Axis* a = Find(name);
    return a && (AnyOf(a->positive, up) || AnyOf(a->negative, up)) && !Button(name, held);
}

void VirtualAxes::Update(double seconds, const KeyQuery& held, Vector2 mouseDelta) {
    // A negative time counts as 0, so a key axis is not pushed away from its target; mouse axes do
    // not depend on time.
    const float dt = static_cast<float>(std::max(0.0, seconds));
    for (Axis& a : axes_) {
        if (a.source != Source::Keys) {
            const float move = a.source == Source::MouseX ? mouseDelta.x : mouseDelta.y;
            a.raw = a.value = move * a.sensitivity;
            continue;
        }
        // Keys held on both sides cancel out to 0, and the axis then falls back at its gravity as
        // if nothing were held.
        const float target = (AnyOf(a.positive, held) ? 1.0f : 0.0f) - (AnyOf(a.negative, held) ? 1.0f : 0.0f);
        a.raw = target;
        if (target == 0) {
            a.value = MoveTowards(a.value, 0, a.gravity * dt);
            continue;
        }
        // Opposite signs mean the keys turned around: 0.6 with a target of -1, a sensitivity of 3
        // and 0.02 s becomes 0 and then -0.06 in the same update; without the snap it would be
        // 0.54.
        if (a.snap && a.value * target < 0) a.value = 0;
        a.value = MoveTowards(a.value, target, a.sensitivity * dt);
    }
}

}  // namespace engine
