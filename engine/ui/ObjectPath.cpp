/*
 * Walks scene parents and children to turn a path into an object and an object into a path.
 * Resolve consumes the path one part at a time from the starting object; Relative compares the
 * parent chains of both objects, climbs to their last shared ancestor and descends by name.
 */
#include "engine/ui/ObjectPath.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
std::vector<const GameObject*> Chain(const GameObject* go) {
    std::vector<const GameObject*> chain;
    for (; go; go = go->parent()) chain.push_back(go);
    return chain;  // go first, root last
}
}  // namespace

GameObject* ObjectPath::Resolve(const GameObject* from, std::string_view path) {
    if (!path.empty() && path.front() == '/') return GameObject::Find(path);
    GameObject* at = const_cast<GameObject*>(from);
    while (at && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Doubled or trailing slashes leave empty parts, so "A//B/" leads to the same object as
        // "A/B".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Going above a root gives null, which ends the loop and is returned.
            at = at->parent();
            continue;
        }
        at = at->FindChild(part);
    }
    return at;
}

std::string ObjectPath::Relative(const GameObject* from, const GameObject* to) {
    if (!to) return {};
    const auto up = Chain(from), down = Chain(to);
    // Walk both chains from their roots while they agree.
    std::size_t common = 0;
    while (common < up.size() && common < down.size() && up[up.size() - 1 - common] == down[down.size() - 1 - common])
        ++common;
    std::string path;
    // No shared root, or a null `from`: names are joined from the root down, as in "/Root/Child".
    if (common == 0) {
        for (auto it = down.rbegin(); it != down.rend(); ++it) path += "/" + (*it)->GetName();
        return path;
    }
    // From A/B to A/C one object is shared, so one ".." is written, then the name: "../C". An
    // object to itself gives "", which Resolve maps back to that object.
    for (std::size_t i = 0; i + common < up.size(); ++i) path += path.empty() ? ".." : "/..";
    for (std::size_t i = down.size() - common; i-- > 0;) {
        if (!path.empty()) path += "/";
        path += down[i]->GetName();
    }
    return path;
}

}  // namespace engine
