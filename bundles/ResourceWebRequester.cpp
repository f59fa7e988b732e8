#include "bundles/ResourceWebRequester.h"

#include "bundles/Hash128Value.h"

#include "binding/HookCall.h"
#include "bundles/HookReturn.h"
#include "engine/assets/AssetBundle.h"
#include "engine/web/WebRequest.h"
#include "launch/Logger.h"

namespace AssetBundles {

ResourceWebRequester::ResourceWebRequester() : sequence_(++sequenceCounter_) {
    HOTFIX_CTOR(ResourceWebRequesterHooks, this);
}

ResourceWebRequester::~ResourceWebRequester() {
    if (request_) request_->Dispose();
}

std::shared_ptr<ResourceWebRequester> ResourceWebRequester::Get() {
    HOTFIX(ResourceWebRequesterHooks, Get_0, std::shared_ptr<ResourceWebRequester>);
    return pool_.Get();
}

void ResourceWebRequester::Recycle(const std::shared_ptr<ResourceWebRequester>& requester) {
    HOTFIX(ResourceWebRequesterHooks, Recycle_0, void, requester);
    if (!requester) return;
    // Rule: an object is in the pool at most once, and not while the manager still drives it.
    // A second Dispose would let two later Gets share one object.
    if (pool_.Release(requester) == util::ObjectPool<ResourceWebRequester>::Released::Refused) {
        Logger::LogError("ResourceWebRequester recycled twice : " + std::to_string(requester->sequence_));
    }
}

void ResourceWebRequester::Init(const std::string& name, const std::string& url, bool noCache) {
    HOTFIX(ResourceWebRequesterHooks, Init_0, void, this, name, url, noCache);
    set_assetbundleName(name);
    set_url(url);
    set_noCache(noCache);
    isOver_ = false;
    lowSpeedSeconds_ = 0;
    maxBytes_ = 0;
    floorBytesPerSecond_ = 0;
    floorGraceSeconds_ = 0;
    expectedBytes_ = 0;
    bodyFile_.clear();
    if (request_) request_->Dispose();
    request_.reset();
    madeBundles_.clear();
}

void ResourceWebRequester::SetTransferLimits(int lowSpeedSeconds, std::uint64_t maxBytes) {
    HOTFIX(ResourceWebRequesterHooks, SetTransferLimits_0, void, this, lowSpeedSeconds, maxBytes);
    lowSpeedSeconds_ = lowSpeedSeconds;
    maxBytes_ = maxBytes;
}

void ResourceWebRequester::SetFloorRate(std::uint64_t bytesPerSecond, int graceSeconds, std::uint64_t expectedBytes) {
    HOTFIX(ResourceWebRequesterHooks, SetFloorRate_0, void, this, bytesPerSecond, graceSeconds, expectedBytes);
    floorBytesPerSecond_ = bytesPerSecond;
    floorGraceSeconds_ = graceSeconds;
    expectedBytes_ = expectedBytes;
}

void ResourceWebRequester::SetBodyFile(const std::string& path) {
    HOTFIX(ResourceWebRequesterHooks, SetBodyFile_0, void, this, path);
    bodyFile_ = path;
}

std::uint64_t ResourceWebRequester::get_bodySize() {
    HOTFIX(ResourceWebRequesterHooks, get_bodySize_0, std::uint64_t, this);
    return request_ ? request_->bodySize() : 0;
}

engine::Hash128 ResourceWebRequester::get_bodyHash() {
    HOTFIX(ResourceWebRequesterHooks, get_bodyHash_0, engine::Hash128, this);
    return request_ ? request_->bodyHash() : engine::Hash128{};
}

void ResourceWebRequester::Start() {
    HOTFIX(ResourceWebRequesterHooks, Start_0, void, this);
    // Disposed while it waited in the manager's queue: nothing to fetch for anyone.
    if (isOver_) return;
    if (request_) request_->Dispose();
    request_ = engine::WebRequest::Get(url_);
    request_->SetLowSpeedLimit(lowSpeedSeconds_);
    request_->SetMaxResponseBytes(maxBytes_);
    request_->SetFloorRate(floorBytesPerSecond_, floorGraceSeconds_, expectedBytes_);
    if (!bodyFile_.empty()) request_->SetBodyFile(bodyFile_);
    request_->SendWebRequest();
}

void ResourceWebRequester::Update() {
    HOTFIX(ResourceWebRequesterHooks, Update_0, void, this);
    if (isOver_ || !request_) return;
    const bool failed = !request_->error().empty();
    isOver_ = request_->isDone() || failed;
    if (isOver_ && failed) Logger::LogError(request_->error());
}

bool ResourceWebRequester::IsDone() {
    HOTFIX(ResourceWebRequesterHooks, IsDone_0, bool, this);
    return isOver_;
}

float ResourceWebRequester::Progress() {
    HOTFIX(ResourceWebRequesterHooks, Progress_0, float, this);
    if (isOver_) return 1.0f;
    if (!request_) return 0.0f;
    return request_->downloadProgress();
}

int ResourceWebRequester::get_Sequence() {
    HOTFIX(ResourceWebRequesterHooks, get_Sequence_0, int, this);
    return sequence_;
}

bool ResourceWebRequester::get_noCache() {
    HOTFIX(ResourceWebRequesterHooks, get_noCache_0, bool, this);
    return noCache_;
}

void ResourceWebRequester::set_noCache(bool value) {
    HOTFIX(ResourceWebRequesterHooks, set_noCache_0, void, this, value);
    noCache_ = value;
}

std::string ResourceWebRequester::get_assetbundleName() {
    HOTFIX(ResourceWebRequesterHooks, get_assetbundleName_0, std::string, this);
    return assetbundleName_;
}

void ResourceWebRequester::set_assetbundleName(const std::string& value) {
    HOTFIX(ResourceWebRequesterHooks, set_assetbundleName_0, void, this, value);
    assetbundleName_ = value;
}

std::string ResourceWebRequester::get_url() {
    HOTFIX(ResourceWebRequesterHooks, get_url_0, std::string, this);
    return url_;
}

void ResourceWebRequester::set_url(const std::string& value) {
    HOTFIX(ResourceWebRequesterHooks, set_url_0, void, this, value);
    url_ = value;
}

std::shared_ptr<engine::AssetBundle> ResourceWebRequester::get_assetbundle() {
    HOTFIX(ResourceWebRequesterHooks, get_assetbundle_0, std::shared_ptr<engine::AssetBundle>, this);
    // A failed fetch has no bundle; its body (an error page) is not worth a parse error.
    if (!request_ || !request_->isDone() || !request_->error().empty()) return nullptr;
    // Rule: the requester owns every bundle it made until it is disposed, so a script's weak
    // handle to one stays valid for as long as the script can reach the requester.
    auto bundle = engine::AssetBundle::LoadFromMemory(request_->bytes());
    if (bundle) madeBundles_.push_back(bundle);
    return bundle;
}

const ResourceWebRequester::Bytes& ResourceWebRequester::get_bytes() {
    HOTFIX_INTO(ResourceWebRequesterHooks, get_bytes_0, Bytes, hookedBytes_, this);
    static const Bytes empty;
    return request_ ? request_->bytes() : empty;
}

std::string ResourceWebRequester::get_text() {
    HOTFIX(ResourceWebRequesterHooks, get_text_0, std::string, this);
    return request_ ? request_->text() : std::string();
}

std::optional<std::string> ResourceWebRequester::get_error() {
    HOTFIX(ResourceWebRequesterHooks, get_error_0, std::optional<std::string>, this);
    if (!request_ || request_->error().empty()) return std::nullopt;
    return request_->error();
}

void ResourceWebRequester::Dispose() {
    HOTFIX(ResourceWebRequesterHooks, Dispose_0, void, this);
    if (request_) request_->Dispose();
    request_.reset();
    madeBundles_.clear();
    // Done for the manager too, which gives it back to the pool once it is out of its lists.
    isOver_ = true;
    if (auto self = weak_from_this().lock()) Recycle(self);
}

void ResourceWebRequester::ResetPool() {
    HOTFIX(ResourceWebRequesterHooks, ResetPool_0, void);
    pool_.Clear();
    sequenceCounter_ = 0;
}

}  // namespace AssetBundles
