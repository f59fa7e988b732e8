#pragma once
// engine::LoopType: how a looping tween starts its next cycle. Restart jumps back to the start,
// Yoyo plays the cycle backwards (the ease mirrored in time), Incremental starts each cycle where
// the last one ended (the change adds up). Values follow the usual tweening library's numbering.
#include <cstdint>

namespace engine {

enum class LoopType : std::uint8_t { Restart = 0, Yoyo = 1, Incremental = 2 };

}  // namespace engine
