#include "engine/effects/Gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient(std::vector<GradientKey> keys) { SetKeys(std::move(keys)); }

void Gradient::SetKeys(std::vector<GradientKey> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

Color Gradient::Evaluate(float t) const {
    if (keys_.empty()) return Color::white();
    if (t <= keys_.front().time) return keys_.front().color;
    if (t >= keys_.back().time) return keys_.back().color;
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const GradientKey& k) { return v < k.time; });
    const GradientKey& a = *(next - 1);
    const GradientKey& b = *next;
    const float span = b.time - a.time;
    const float u = span > 0 ? (t - a.time) / span : 1;
    return Color(a.color.r + (b.color.r - a.color.r) * u, a.color.g + (b.color.g - a.color.g) * u,
                 a.color.b + (b.color.b - a.color.b) * u, a.color.a + (b.color.a - a.color.a) * u);
}

}  // namespace engine
