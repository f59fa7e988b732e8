/*
 * Hands the nine interface component classes to the engine's type registry, with one RegisterType
 * call for each; a new component needs its header included here and a call of its own in the
 * function below.
 */
#include "ui/UiComponentTypes.h"

#include "engine/core/TypeRegistry.h"
#include "ui/AnimationUVTexture.h"
#include "ui/FPS.h"
#include "ui/GetRenders.h"
#include "ui/LocalText.h"
#include "ui/TextGradient.h"
#include "ui/TextSpacing.h"
#include "ui/TouchDrag.h"
#include "ui/TouchPress.h"
#include "ui/UIBackgroundAdjustor.h"

void RegisterUiComponentTypes() {
    engine::RegisterType<UIBackgroundAdjustor>();
    engine::RegisterType<AnimationUVTexture>();
    engine::RegisterType<GetRenders>();
    engine::RegisterType<FPS>();
    engine::RegisterType<TouchDrag>();
    engine::RegisterType<TouchPress>();
    engine::RegisterType<TextGradient>();
    engine::RegisterType<TextSpacing>();
    engine::RegisterType<LocalText>();
}
