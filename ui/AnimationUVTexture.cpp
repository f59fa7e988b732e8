/*
 * Plays the sheet by scaling the texture to one tile and sliding its offset from tile to tile.
 * Start has to run first: it fixes the tile scale, gathers the materials and puts x and y on the
 * first frame. Update then adds up time and, once a frame is due, writes the offset for x and y
 * before moving them on, so between steps they name the frame to be written next.
 */
#include "ui/AnimationUVTexture.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Debug.h"
#include "engine/runtime/Time.h"

void AnimationUVTexture::Start() {
    // A sheet without columns or rows would give infinite scales and NaN offsets: paint it whole.
    if (tileX < 1 || tileY < 1) {
        engine::Debug::LogError("AnimationUVTexture: tileX and tileY must be at least 1 on " + gameObject()->GetName());
        tileX = std::max(tileX, 1);
        tileY = std::max(tileY, 1);
    }
    time = 0;
    scaleX = 1.0f / tileX;
    scaleY = 1.0f / tileY;
    m_aMaterials.clear();
    if (auto* renderer = GetComponent<engine::Renderer>()) {
        for (const auto& material : renderer->materials()) m_aMaterials.emplace_back(material);
    }
    for (const auto& material : m_aMaterials)
        if (material) material->mainTextureScale = engine::Vector2(scaleX, scaleY);
    if (isForward) {
        x = 0;
        y = 1;
    } else {
        x = 1;
        y = 0;
    }
    ApplyOffset();
}

void AnimationUVTexture::Update() {
    time += static_cast<float>(engine::Time::deltaTime());
    const float frame = 1.0f / countPerSecond;
    // At 10 frames a second, a 0.35 s engine frame leaves 0.25 s in `time`, which the following
    // engine frames work off one step each. A rate of 0 makes `frame` infinite, so the picture
    // stands still.
    if (!(time > frame)) return;
    // One step per engine frame however long the frame was: a stall slows the animation
    // down instead of skipping frames of the sheet.
    time -= frame;
    ApplyOffset();
    Advance();
}

// Forward with four rows, y = 1, 2, 3 gives 0.75, 0.5, 0.25, and y = 0 gives 1, which on a
// repeating texture is the same row as 0.
engine::Vector2 AnimationUVTexture::Offset() const {
    if (isForward) return {x * scaleX, 1 - y * scaleY};
    return {1 - x * scaleX, y * scaleY};
}

void AnimationUVTexture::ApplyOffset() {
    const engine::Vector2 offset = Offset();
    for (const auto& material : m_aMaterials)
        if (material) material->mainTextureOffset = offset;
}

void AnimationUVTexture::Advance() {
    x += 1;
    // x runs from 0 to tileX - 1 forward but from 1 to tileX backward, because the backward offset
    // is counted from the right edge.
    const bool rowEnds = isForward ? x >= tileX : x > tileX;
    if (!rowEnds) return;
    x = isForward ? 0 : 1;
    y = y + 1 < tileY ? y + 1 : 0;
}

void AnimationUVTexture::Serialize(engine::Value& fields) const {
    fields.Set("tileX", tileX);
    fields.Set("tileY", tileY);
    fields.Set("isForward", isForward);
    fields.Set("countPerSecond", countPerSecond);
}

void AnimationUVTexture::Deserialize(const engine::Value& fields) {
    tileX = static_cast<int>(fields.GetInt("tileX", tileX));
    tileY = static_cast<int>(fields.GetInt("tileY", tileY));
    isForward = fields.GetBool("isForward", isForward);
    countPerSecond = static_cast<float>(fields.GetFloat("countPerSecond", countPerSecond));
}
