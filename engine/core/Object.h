#pragma once
// engine::Object: the base of everything the engine hands out by handle (scene objects,
// components, assets). Owners hold it by std::shared_ptr; everyone else holds a Ref<T>, which
// reads as null once the object is destroyed or released. Main thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::int64_t GetInstanceID() const { return instanceId_; }
    bool IsDestroyed() const { return destroyed_; }

    // Runtime type name, as registered in the type registry ("GameObject", "Transform", ...).
    virtual const char* TypeName() const { return "Object"; }

protected:
    // Marks the object destroyed; handles read as null from now on. Subclasses tear down in
    // OnObjectDestroyed, which runs once.
    void MarkDestroyed();
    virtual void OnObjectDestroyed() {}

    friend class ObjectAccess;

private:
    std::string name_;
    std::int64_t instanceId_;
    bool destroyed_ = false;
};

}  // namespace engine
