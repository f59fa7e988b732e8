#pragma once
// EditorAssetBundleAsyncLoader: a bundle loader that is done from the start, for running without
// bundles (assets read straight from a project folder). The shell itself never makes one; it is
// offered to tools and scripts that provide such a mode.
#include <string>
#include <utility>

#include "bundles/BaseAssetBundleAsyncLoader.h"

namespace AssetBundles {

class EditorAssetBundleAsyncLoader : public BaseAssetBundleAsyncLoader {
public:
    explicit EditorAssetBundleAsyncLoader(std::string name) { assetbundleName = std::move(name); }

    void Update() override {}
    bool IsDone() override { return true; }
    float Progress() override { return 1.0f; }
};

}  // namespace AssetBundles
