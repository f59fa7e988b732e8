/*
 * Defers one resource load to a single Advance call, which stores the result, null included, and
 * finishes.
 */
#include "engine/assets/ResourceRequest.h"

#include "engine/assets/Resources.h"

namespace engine {

ResourceRequest::ResourceRequest(std::string path, std::string typeName)
    : path_(std::move(path)), typeName_(std::move(typeName)) {}

void ResourceRequest::Advance() {
    asset_ = Resources::Load(path_, typeName_);
    Finish();
}

}  // namespace engine
