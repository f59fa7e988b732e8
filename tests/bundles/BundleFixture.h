#pragma once
// Shared set-up of the bundle tests: a temporary packaged folder and persistent folder, bundle
// files written by the engine's bundle builder (text assets, a manifest with real hashes and the
// given dependencies, the asset-path map in its own bundle), the bundle manager on a freshly reset
// frame loop, and frame stepping that waits for the web worker without advancing much time.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bundles/AssetBundleManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace bundletest {

using Bytes = std::vector<std::uint8_t>;

struct BundleSpec {
    std::string name;
    // package path -> text of a TextAsset
    std::map<std::string, std::string> assets;
    std::vector<std::string> dependencies;
};

Bytes ToBytes(const std::string& text);
std::string ReadText(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// The bundle file of one spec.
Bytes BuildBundle(const BundleSpec& spec);
// The manifest bundle file listing `specs` (hashes of their built files) in order.
Bytes BuildManifestBundle(const std::vector<BundleSpec>& specs);
// The map bundle file for the text `map`.
Bytes BuildMapBundle(const std::string& map);
// The map text of `specs`: one "bundle,packagePath" line per asset.
std::string MapText(const std::vector<BundleSpec>& specs);

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Packaged(const std::string& name = {}) const;
    std::string Persistent(const std::string& name = {}) const;
    // Writes every bundle, the map bundle and the manifest bundle into `folder`'s AssetBundles.
    void WriteSet(const std::vector<BundleSpec>& specs, bool persistent = false);

    AssetBundles::AssetBundleManager* Manager() { return AssetBundles::AssetBundleManager::Instance(); }
    // Runs the manager's Initialize to its end.
    void InitializeManager();

    // One frame of `dt` seconds.
    static void Step(double dt = 0.001);
    // Steps small frames until `done` holds (true) or a real-time limit passes (false); waits a
    // moment between frames for the web worker.
    static bool StepUntil(const std::function<bool()>& done, int limitMs = 10000);

    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

}  // namespace bundletest
