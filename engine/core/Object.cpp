#include "engine/core/Object.h"

namespace engine {

namespace {
std::atomic<std::int64_t> nextInstanceId{1};
}

Object::Object() : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::Object(std::string name) : name_(std::move(name)), instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::~Object() = default;

void Object::MarkDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    OnObjectDestroyed();
}

}  // namespace engine
