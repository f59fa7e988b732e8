#pragma once
// AssetBundleCreateRequest: an asynchronous bundle load. A file is read on the web worker thread;
// the bundle is parsed on the main thread by the poll (IsDone) that finds the bytes in. A load
// that fails is done with no bundle. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;
class WebRequest;

class AssetBundleCreateRequest {
public:
    static std::shared_ptr<AssetBundleCreateRequest> FromFile(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> FromMemory(std::vector<std::uint8_t> bytes);
    ~AssetBundleCreateRequest();

    bool IsDone();
    float progress();
    // The bundle once done, or none (not done yet, or the load failed).
    std::shared_ptr<AssetBundle> assetBundle();

private:
    AssetBundleCreateRequest() = default;
    void Finish(std::vector<std::uint8_t> bytes);

    std::string path_;
    std::shared_ptr<WebRequest> read_;
    std::vector<std::uint8_t> pending_;
    bool havePending_ = false;
    bool done_ = false;
    std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace engine
