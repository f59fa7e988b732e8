#pragma once
// PlatformServices: hooks the platform stand-ins into the frame loop. Attach() makes the loop
// deliver the queued scene messages early in every frame (after input, before the fixed steps
// and Update). Call it once after each Engine::Reset(); a second call in the same run delivers
// nothing twice. Main thread only.

namespace engine {

class PlatformServices {
public:
    static void Attach();
};

}  // namespace engine
