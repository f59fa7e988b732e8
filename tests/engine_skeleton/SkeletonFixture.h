/*
 * Wraps the JSON reader in two helpers with opposite expectations, both at scale 1: one expects
 * data back, the other expects a refusal and returns its error text.
 */
#pragma once
// Skeletons for the tests: JSON read by the real reader (failing the test when it refuses).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/AnimationStateData.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/Slot.h"

namespace skeltest {

// A refusal is recorded with EXPECT_TRUE, which does not stop the test, so the caller may still
// receive null and must check before using it.
inline std::shared_ptr<engine::spine::SkeletonData> Read(const std::string& json,
                                                         const engine::spine::Atlas* atlas = nullptr) {
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(json, atlas, 1, error);
    EXPECT_TRUE(data) << error;
    return data;
}

inline std::string ReadError(const std::string& json) {
    std::string error;
    auto data = engine::spine::SkeletonJson::Read(json, nullptr, 1, error);
    EXPECT_FALSE(data) << "accepted: " << json;
    return error;
}

}  // namespace skeltest
