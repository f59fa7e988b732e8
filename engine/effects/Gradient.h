#pragma once
// engine::Gradient: a colour over 0..1 through colour keys (time, colour with alpha), mixed
// linearly between keys and held before the first and after the last. Alpha keys (time, alpha),
// when given, set the alpha on their own, as the usual engine's gradients keep colour and alpha
// keys apart. No keys is white.
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct GradientKey {
    float time = 0;
    Color color;
};

struct GradientAlphaKey {
    float time = 0;
    float alpha = 1;
};

class Gradient {
public:
    Gradient() = default;
    Gradient(Color from, Color to) : keys_{{0, from}, {1, to}} {}
    explicit Gradient(std::vector<GradientKey> keys);

    Color Evaluate(float time) const;
    const std::vector<GradientKey>& keys() const { return keys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    void SetKeys(std::vector<GradientKey> keys);
    void SetKeys(std::vector<GradientKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

private:
    std::vector<GradientKey> keys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
