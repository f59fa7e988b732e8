#pragma once
// engine::TweenSettings: the tweening library's global settings. New tweens take the defaults;
// timeScale multiplies every tween's advance (independent tweens too); recycling returns killed
// tweens to the pool (handles of killed tweens read as null either way); capacity is how many
// tweeners and sequences the pool holds ready.
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

namespace engine {

struct TweenSettings {
    Ease defaultEaseType = Ease::OutQuad;
    float defaultEaseOvershootOrAmplitude = DEFAULT_OVERSHOOT;
    float defaultEasePeriod = 0;
    bool defaultAutoKill = true;
    LoopType defaultLoopType = LoopType::Restart;
    bool defaultRecyclable = true;
    // Safe mode: tweens whose target is destroyed are killed instead of touching it. Always on;
    // kept as a setting for scripts that set it.
    bool useSafeMode = true;
    float timeScale = 1;
    int tweenersCapacity = 200;
    int sequencesCapacity = 50;
};

}  // namespace engine
