#pragma once
// engine::Gradient: a colour over 0..1 through colour keys (time, colour with alpha), mixed
// linearly between keys and held before the first and after the last. No keys is white.
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct GradientKey {
    float time = 0;
    Color color;
};

class Gradient {
public:
    Gradient() = default;
    Gradient(Color from, Color to) : keys_{{0, from}, {1, to}} {}
    explicit Gradient(std::vector<GradientKey> keys);

    Color Evaluate(float time) const;
    const std::vector<GradientKey>& keys() const { return keys_; }
    void SetKeys(std::vector<GradientKey> keys);

private:
    std::vector<GradientKey> keys_;
};

}  // namespace engine
