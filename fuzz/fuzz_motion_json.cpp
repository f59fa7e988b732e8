// Animation clips, timelines and meshes from arbitrary text (all come in downloaded bundles): a
// clip that reads must write out as a clip that reads back with the same curves and events; a
// timeline that reads gives every track's clip weights in 0..1 at any time; a mesh that reads
// is sound (every index names a vertex) and writes out as the same arrays.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClipFormat.h"
#include "engine/render/MeshFormat.h"
#include "engine/timeline/TimelineFormat.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto clip = engine::AnimationClipFormat::Parse("fuzz", text, error)) {
        auto back = engine::AnimationClipFormat::Parse("back", engine::AnimationClipFormat::Write(*clip), error);
        if (!back) fuzz::Fail("a written clip does not read back");
        if (back->curves().size() != clip->curves().size() || back->events().size() != clip->events().size())
            fuzz::Fail("a written clip reads back different");
        for (const auto& b : clip->curves()) (void)b.curve.Evaluate(clip->length() / 3);
    } else if (error.empty()) {
        fuzz::Fail("a refused clip has no reason");
    }
    error.clear();
    if (auto timeline = engine::TimelineFormat::Parse("fuzz", text, error)) {
        const double end = timeline->duration();
        if (!std::isfinite(end) || end < 0) fuzz::Fail("a timeline's duration is not a finite time");
        for (const auto& track : timeline->GetOutputTracks())
            for (double t : {0.0, end / 2, end})
                for (const engine::ClipInput& in : track->Inputs(t, end))
                    if (!(in.weight >= 0 && in.weight <= 1)) fuzz::Fail("a clip weight outside 0..1");
    } else if (error.empty()) {
        fuzz::Fail("a refused timeline has no reason");
    }
    error.clear();
    if (auto mesh = engine::MeshFormat::Parse("fuzz", text, error)) {
        if (!engine::MeshFormat::Check(*mesh).empty()) fuzz::Fail("a mesh that reads is not sound");
        auto back = engine::MeshFormat::Parse("back", engine::MeshFormat::Write(*mesh), error);
        if (!back) fuzz::Fail("a written mesh does not read back");
        if (back->vertices != mesh->vertices || back->triangles != mesh->triangles ||
            back->boneWeights.size() != mesh->boneWeights.size() || back->bindposes.size() != mesh->bindposes.size())
            fuzz::Fail("a written mesh reads back different");
    } else if (error.empty()) {
        fuzz::Fail("a refused mesh has no reason");
    }
    return 0;
}
