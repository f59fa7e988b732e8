#pragma once
// engine::ResourceRequest: Resources::LoadAsync's operation; `asset` is the loaded resource once
// it is done (null when there was none). Main thread only.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/runtime/LoadOperation.h"

namespace engine {

class ResourceRequest : public LoadOperation {
public:
    ResourceRequest(std::string path, std::string typeName);

    const std::shared_ptr<Object>& asset() const { return asset_; }
    const std::string& path() const { return path_; }

protected:
    void Advance() override;

private:
    std::string path_;
    std::string typeName_;
    std::shared_ptr<Object> asset_;
};

}  // namespace engine
