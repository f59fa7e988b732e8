/*
 * Converts wrap modes to and from their names and folds a time into a range.
 */
#include "engine/anim/WrapMode.h"

#include <cmath>

namespace engine {

std::optional<WrapMode> ParseWrapMode(std::string_view name) {
    if (name == "Default") return WrapMode::Default;
    // Both names share one enumerator value, so a parsed "Clamp" is written back as "Once".
    if (name == "Once" || name == "Clamp") return WrapMode::Once;
    if (name == "Loop") return WrapMode::Loop;
    if (name == "PingPong") return WrapMode::PingPong;
    if (name == "ClampForever") return WrapMode::ClampForever;
    return std::nullopt;
}

const char* WrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Default: return "Default";
        case WrapMode::Once: return "Once";
        case WrapMode::Loop: return "Loop";
        case WrapMode::PingPong: return "PingPong";
        case WrapMode::ClampForever: return "ClampForever";
    }
    return "Default";
}

double WrapTime(double time, double length, WrapMode mode) {
    // The negated test also sends a NaN length to 0.
    if (!(length > 0)) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            double t = std::fmod(time, length);
            // fmod keeps the sign of the time: with length 4, -1 stays -1 and becomes 3.
            return t < 0 ? t + length : t;
        }
        case WrapMode::PingPong: {
            double t = std::fmod(time, 2 * length);
            if (t < 0) t += 2 * length;
            // The second half runs backwards: with length 4, time 5 gives 3.
            return t > length ? 2 * length - t : t;
        }
        default: return time < 0 ? 0 : (time > length ? length : time);
    }
}

}  // namespace engine
