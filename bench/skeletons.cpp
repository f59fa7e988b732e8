// Skeletons updated and drawn per frame against the painter drawing the same quads already
// transformed, and the allocations of the update.
//
// The scene, 1280x720 seen by an orthographic camera (one world unit a pixel): 100 skeletons in
// a 10 x 10 grid, each of 50 bones (a root and seven arms of seven bones) and 40 slots showing
// 16 x 16 region attachments of one 64 x 64 atlas, playing a looping animation that turns every
// bone. One frame:
//   ours:       every skeleton advances 1/60 s (its animation state updates and poses it, world
//               transforms follow) and the world pass paints them (triangles built from the
//               attachments and painted through the camera);
//   reference:  the painter draws the same 4 000 quads (the vertices, uvs, colours and texture
//               of one frame of the skeletons, captured once), skeleton by skeleton.
// The two alternate in pairs (PairedRatio.h). Goal: ratio <= 2.
// Allocations: a global operator new counts what 600 warm frames of the update alone (the
// state's update and apply and the world transforms) allocate. Goal: none.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/PairedRatio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture2D.h"
#include "engine/render/WorldRenderPass.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Screen.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int W = 1280, H = 720;
constexpr int SKELETONS = 100, ARMS = 7, PER_ARM = 7, SLOTS = 40;

std::string SkeletonJson() {
    std::string bones = R"([{"name": "root"})", slots = "[", attachments = "{", rotate = "{";
    int slot = 0;
    for (int a = 0; a < ARMS; ++a) {
        for (int k = 0; k < PER_ARM; ++k) {
            const std::string name = "b" + std::to_string(a) + "_" + std::to_string(k);
            const std::string parent = k == 0 ? "root" : "b" + std::to_string(a) + "_" + std::to_string(k - 1);
            bones += R"(, {"name": ")" + name + R"(", "parent": ")" + parent + R"(", "x": )" + (k ? "6" : "4") +
                     R"(, "rotation": )" + std::to_string(k ? 8 : a * 360 / ARMS) + "}";
            rotate += std::string(rotate.size() > 1 ? ", " : "") + "\"" + name +
                      R"(": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 20}, {"time": 2, "value": 0}]})";
            if (slot < SLOTS && k > 0 && k < 7) {
                const std::string s = "s" + std::to_string(slot++);
                slots += std::string(slots.size() > 1 ? ", " : "") + R"({"name": ")" + s + R"(", "bone": ")" + name +
                         R"(", "attachment": "r"})";
                attachments += std::string(attachments.size() > 1 ? ", " : "") + "\"" + s +
                               R"(": {"r": {"width": 16, "height": 16, "x": 3}})";
            }
        }
    }
    return R"({"bones": )" + bones + R"(], "slots": )" + slots + R"(], "skins": [{"name": "default", "attachments": )" +
           attachments + R"(}}], "animations": {"turn": {"bones": )" + rotate + "}}}}";
}

std::shared_ptr<engine::Texture2D> AtlasTexture() {
    auto t = std::make_shared<engine::Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            t->SetPixel(x, y,
                        engine::Color32(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 160,
                                        (x + y) % 7 ? 255 : 128));
    t->Apply();
    return t;
}

struct CapturedSkeleton {
    std::vector<engine::PaintVertex> vertices;
    std::vector<int> indices;
    const engine::Texture2D* texture;
};

}  // namespace

int main() {
    engine::Engine::Reset();
    engine::RegisterRenderTypes();
    engine::Screen::SetResolution(W, H, false);
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = H / 2.0f;

    auto atlas = engine::spine::Atlas::Make(AtlasTexture(), {engine::spine::AtlasRegion{"r", 0, 0, 0, 16, 16}});
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(SkeletonJson(), atlas.get(), 1, error);
    if (!data || data->bones.size() != 50 || data->slots.size() != SLOTS) {
        std::fprintf(stderr, "skeletons: the benchmark's skeleton does not read: %s\n", error.c_str());
        return 1;
    }
    auto asset = engine::SkeletonDataAsset::FromData("bench", data, atlas);
    std::vector<engine::SkeletonAnimation*> skeletons;
    for (int i = 0; i < SKELETONS; ++i) {
        auto* go = engine::GameObject::Create("Skeleton");
        go->transform()->SetLocalPosition({-W / 2.0f + 64 + (i % 10) * 128.0f, -H / 2.0f + 36 + (i / 10) * 72.0f, 10});
        auto* s = go->AddComponent<engine::SkeletonAnimation>();
        s->SetSkeletonDataAsset(asset);
        s->Initialize();
        s->state()->SetAnimation(0, "turn", true)->trackTime = 0.01f * i;
        skeletons.push_back(s);
    }
    engine::Framebuffer target(W, H);
    const engine::Color32 clear(30, 30, 40, 255);
    auto ours = [&] {
        target.Clear(clear);
        for (auto* s : skeletons) s->Advance(1.0f / 60);
        engine::WorldRenderPass::Draw(*camera, target);
    };

    // The reference's quads: one frame of ours, transformed to the screen as the pass does.
    ours();
    std::vector<CapturedSkeleton> captured;
    std::size_t quads = 0;
    for (auto* s : skeletons) {
        const engine::spine::SkeletonMesh& m = s->mesh();
        const engine::Vector3 o = camera->WorldToScreenPoint(s->transform()->position());
        CapturedSkeleton c{{}, m.indices(), m.batches().empty() ? nullptr : m.batches().front().texture};
        for (const auto& v : m.vertices()) c.vertices.push_back({o.x + v.x, o.y + v.y, v.color, v.u, v.v});
        quads += m.indices().size() / 6;
        captured.push_back(std::move(c));
    }
    engine::Painter painter(target);
    auto reference = [&] {
        target.Clear(clear);
        for (const CapturedSkeleton& c : captured)
            painter.DrawTriangles(c.vertices.data(), c.vertices.size(), c.indices.data(), c.indices.size(), c.texture,
                                  painter.FullClip());
    };
    const bench::Ratio r = bench::MeasureRatio(reference, ours);
    char what[96];
    std::snprintf(what, sizeof what, "%d skeletons x 50 bones x %d regions updated and drawn", SKELETONS, SLOTS);
    bench::PrintRatio("skeletons", what, "the painter drawing the same pre-transformed quads", r, "<= 2");
    std::printf("skeletons: %zu quads per frame\n", quads);

    for (int i = 0; i < 60; ++i)
        for (auto* s : skeletons) s->Advance(1.0f / 60);
    const long before = allocations.load();
    for (int i = 0; i < 600; ++i)
        for (auto* s : skeletons) s->Advance(1.0f / 60);
    std::printf("skeletons: the update of %d skeletons over 600 warm frames: %ld allocations (goal 0)\n", SKELETONS,
                allocations.load() - before);
    const long meshBefore = allocations.load();
    for (int i = 0; i < 60; ++i)
        for (auto* s : skeletons) s->mesh();
    std::printf("skeletons: building their triangles over 60 warm frames: %ld allocations\n",
                allocations.load() - meshBefore);
    engine::Engine::Reset();
    return 0;
}
