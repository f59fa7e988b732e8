// Template building from arbitrary text: an object template read from JSON, instantiated into a
// whole live tree with its interface components, woken, stepped one frame, copied again and
// destroyed. The live tree must hold exactly the objects the document describes (ObjectTree's
// count), within the object limit, and never crash on what the components read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/ContentLimits.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/ObjectTree.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiTypes.h"
#include "fuzz/FuzzEngine.h"

namespace {

std::uint64_t CountLive(const engine::GameObject& go) {
    std::uint64_t n = 1;
    for (const engine::GameObject* child : go.children()) n += CountLive(*child);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    static const bool ready = [] {
        engine::Engine::Reset();
        engine::RegisterUiTypes();
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tmpl = engine::ObjectTemplate::FromJson("fuzz", text);
    if (!tmpl) return 0;
    const std::uint64_t limit = engine::ContentLimits::Current().maxTemplateObjects;
    const std::uint64_t described = engine::ObjectTree::CountObjects(tmpl->root(), limit);
    if (described > limit) fuzz::Fail("a template over the object limit loaded");
    engine::GameObject* go = engine::Object::Instantiate(*tmpl);
    if (!go) fuzz::Fail("a loaded template does not instantiate");
    if (CountLive(*go) != described) fuzz::Fail("the live tree does not hold the objects the document describes");
    engine::Engine::Step(0.02);
    if (!go->IsDestroyed()) {
        engine::GameObject* copy = engine::Object::Instantiate(*go);
        if (copy) engine::Object::DestroyImmediate(copy);
        engine::Object::DestroyImmediate(go);
    }
    engine::Engine::Step(0.02);
    return 0;
}
