#pragma once
// engine::WrapMode: what an animation curve, clip or state does before its first and after its
// last key. Values follow the usual engine convention. For a curve, Once and Default clamp like
// ClampForever; for an animation state, Once stops at the end and ClampForever holds the last
// frame while it keeps playing.
#include <optional>
#include <string_view>

namespace engine {

enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// "Default", "Once", "Loop", "PingPong", "ClampForever" (and "Clamp"); nullopt for other names.
std::optional<WrapMode> ParseWrapMode(std::string_view name);
const char* WrapModeName(WrapMode mode);

// Maps a time into [0, length] by the wrap mode (Loop and PingPong repeat; the others clamp).
double WrapTime(double time, double length, WrapMode mode);

}  // namespace engine
