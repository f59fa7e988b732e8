#include "ui/UiComponentTypes.h"

#include "engine/core/TypeRegistry.h"
#include "ui/AnimationUVTexture.h"
#include "ui/FPS.h"
#include "ui/GetRenders.h"
#include "ui/UIBackgroundAdjustor.h"

void RegisterUiComponentTypes() {
    engine::RegisterType<UIBackgroundAdjustor>();
    engine::RegisterType<AnimationUVTexture>();
    engine::RegisterType<GetRenders>();
    engine::RegisterType<FPS>();
}
