#include "engine/platform/PlatformServices.h"

#include "engine/platform/SceneMessages.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {
int& Generation() {
    static int generation = 0;
    return generation;
}
}  // namespace

void PlatformServices::Attach() {
    // Only the latest attachment drains, so attaching twice in one run drains once per frame.
    int mine = ++Generation();
    Engine::AddFrameCallback(FramePhase::EarlyUpdate, [mine] {
        if (mine == Generation()) SceneMessages::Drain();
    });
}

}  // namespace engine
