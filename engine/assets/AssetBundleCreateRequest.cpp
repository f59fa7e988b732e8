/*
 * Carries a bundle load from its start to a finished bundle through polling. FromFile starts a
 * read and FromMemory keeps the bytes; IsDone then moves the bytes to Finish, which parses them
 * once. Nothing completes unless one of the public getters or IsDone is called.
 */
#include "engine/assets/AssetBundleCreateRequest.h"

#include "engine/assets/AssetBundle.h"
#include "engine/runtime/Debug.h"
#include "engine/web/WebRequest.h"

namespace engine {

std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::FromFile(const std::string& path) {
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<AssetBundleCreateRequest> op(new AssetBundleCreateRequest());
    op->path_ = path;
    op->read_ = WebRequest::Get(path);
    op->read_->SendWebRequest();
    return op;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::FromMemory(std::vector<std::uint8_t> bytes) {
    std::shared_ptr<AssetBundleCreateRequest> op(new AssetBundleCreateRequest());
    op->pending_ = std::move(bytes);
    // The flag, not the size, marks waiting bytes, so an empty vector still runs through Finish
    // and ends the load.
    op->havePending_ = true;
    return op;
}

AssetBundleCreateRequest::~AssetBundleCreateRequest() {
    if (read_) read_->Dispose();
}

void AssetBundleCreateRequest::Finish(std::vector<std::uint8_t> bytes) {
    done_ = true;
    bundle_ = AssetBundle::LoadFromMemory(std::move(bytes));
}

bool AssetBundleCreateRequest::IsDone() {
    if (done_) return true;
    if (havePending_) {
        havePending_ = false;
        Finish(std::move(pending_));
        return true;
    }
    if (!read_ || !read_->isDone()) return false;
    // Taking the read out of read_ means the destructor will not dispose of it a second time.
    auto read = std::move(read_);
    if (!read->error().empty()) {
        done_ = true;
        Debug::LogError("AssetBundle: cannot read bundle file " + path_ + ": " + read->error());
    } else {
        Finish(read->TakeBytes());
    }
    read->Dispose();
    return true;
}

// This polls too, so the call may parse the bundle. A half-finished download reports 0.45.
float AssetBundleCreateRequest::progress() {
    if (IsDone()) return 1.0f;
    // Reading is most of the work; parsing takes the last step.
    return read_ ? read_->downloadProgress() * 0.9f : 0.0f;
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::assetBundle() {
    IsDone();
    return bundle_;
}

}  // namespace engine
