/*
 * Keeps colour and alpha keys sorted by time when they are set, so that Evaluate can find the
 * neighbours of a time by binary search. Both key lists go through the same Sample template, with
 * a lambda mixing the values.
 */
#include "engine/effects/Gradient.h"

#include <algorithm>

namespace engine {

namespace {

// The keys around t and the fraction between them; the caller mixes their values.
template <class Key, class Mix>
auto Sample(const std::vector<Key>& keys, float t, Mix mix) {
    // Needs a non-empty list, which Evaluate checks before calling.
    if (t <= keys.front().time) return mix(keys.front(), keys.front(), 0.0f);
    if (t >= keys.back().time) return mix(keys.back(), keys.back(), 0.0f);
    // Finds the first key later than t. With keys at 0, 0.5 and 1, t = 0.75 lies between the last
    // two at fraction 0.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& a = *(next - 1);
    const Key& b = *next;
    const float span = b.time - a.time;
    return mix(a, b, span > 0 ? (t - a.time) / span : 1);
}

template <class Key>
void SortByTime(std::vector<Key>& keys) {
    // Stable, so keys sharing a time keep their given order and make a hard step.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

Gradient::Gradient(std::vector<GradientKey> keys) { SetKeys(std::move(keys)); }

void Gradient::SetKeys(std::vector<GradientKey> keys) {
    SortByTime(keys);
    keys_ = std::move(keys);
    // Leftover alpha keys would override the alpha of the new colours.
    alphaKeys_.clear();
}

void Gradient::SetKeys(std::vector<GradientKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SortByTime(colorKeys);
    SortByTime(alphaKeys);
    keys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    Color c = Color::white();
    if (!keys_.empty())
        c = Sample(keys_, t, [](const GradientKey& a, const GradientKey& b, float u) {
            return Color(a.color.r + (b.color.r - a.color.r) * u, a.color.g + (b.color.g - a.color.g) * u,
                         a.color.b + (b.color.b - a.color.b) * u, a.color.a + (b.color.a - a.color.a) * u);
        });
    if (!alphaKeys_.empty())
        c.a = Sample(alphaKeys_, t, [](const GradientAlphaKey& a, const GradientAlphaKey& b, float u) {
            return a.alpha + (b.alpha - a.alpha) * u;
        });
    return c;
}

}  // namespace engine
