/*
 * Loads, unloads and tracks scenes through one static SceneState, reached by S() and used without
 * locking. Loads by name or build index first resolve a document with FindSceneDocument, and a
 * load that goes ahead ends in LoadScene(const Value&), which unloads, builds, places and then
 * notifies. The asynchronous forms resolve their document in the call and hand it to
 * SceneOperation, which comes back to the same LoadScene later. Single loads and UnloadScene share
 * the Unload helper, whose steps depend on their order.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/ObjectAccess.h"
#include "engine/core/ObjectTree.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneOperation.h"
#include "engine/runtime/Debug.h"

namespace engine {

namespace {

struct SceneState {
    // The scenes go first: components destroyed with them still unsubscribe from the lists below.
    ~SceneState() {
        // Moved into locals so that code run by the destructors finds no scenes and no active
        // scene instead of a half-cleared list.
        auto dying = std::move(scenes);
        auto keptDying = std::move(kept);
        active = nullptr;
        dying.clear();
        keptDying.reset();
    }

    std::vector<std::shared_ptr<Scene>> scenes;
    std::shared_ptr<Scene> kept;
    // Not owning: it points at an entry of `scenes` or is null, so it has to be cleared whenever
    // that entry leaves the list.
    Scene* active = nullptr;
    std::map<std::string, Value, std::less<>> documents;
    std::vector<std::string> buildScenes;
    SceneManager::SceneSource source;
    // One counter serves all three subscriber lists, so an id passed to the wrong Remove method
    // matches nothing.
    int nextId = 1;
    std::vector<std::pair<int, SceneManager::SceneLoaded>> loaded;
    std::vector<std::pair<int, SceneManager::SceneUnloaded>> unloaded;
    std::vector<std::pair<int, SceneManager::ActiveSceneChanged>> activeChanged;
};

SceneState& S() {
    static SceneState s;
    return s;
}

// There is always an active scene, so that objects made before any load have a home.
Scene* EnsureActive() {
    SceneState& s = S();
    if (!s.active) {
        if (s.scenes.empty()) s.scenes.push_back(std::make_shared<Scene>("Untitled"));
        // Assigned directly, not through SetActive, so this fallback to the oldest loaded scene
        // raises no active-scene event.
        s.active = s.scenes.front().get();
    }
    return s.active;
}

// Makes `next` the active scene, telling the subscribers when that is a change.
void SetActive(Scene* next, Scene* previous) {
    SceneState& s = S();
    s.active = next;
    // `previous` is a parameter because LoadScene has already overwritten s.active by the time it
    // calls this.
    if (previous == next || !next) return;
    auto listeners = s.activeChanged;
    for (auto& [id, cb] : listeners) cb(previous, next);
}

void DestroyRoots(Scene& scene) {
    // The loop runs over a returned vector, not over roots_ itself, so it stays valid if
    // destruction changes roots_.
    for (GameObject* root : scene.GetRootGameObjects()) Object::DestroyImmediate(root);
}

// The subscribers run after the scene has left the list but before it is marked destroyed, so they
// can still read its name. The caller must hold its own shared_ptr: a reference to the element
// inside s.scenes would be changed by the erase below.
void Unload(const std::shared_ptr<Scene>& scene) {
    SceneState& s = S();
    DestroyRoots(*scene);
    std::erase(s.scenes, scene);
    if (s.active == scene.get()) s.active = nullptr;
    auto listeners = s.unloaded;
    for (auto& [id, cb] : listeners) cb(scene.get());
    ObjectAccess::MarkDestroyed(*scene);
    detail::Lifecycle::Bury(scene);
}

}  // namespace

namespace detail {
std::vector<GameObject*> LoadedRoots() {
    SceneState& s = S();
    std::vector<GameObject*> roots;
    for (auto& scene : s.scenes) {
        auto part = scene->GetRootGameObjects();
        roots.insert(roots.end(), part.begin(), part.end());
    }
    // Tested directly, since GetKeptScene would create the scene just to report that it has no
    // roots. Its roots come last.
    if (s.kept) {
        auto part = s.kept->GetRootGameObjects();
        roots.insert(roots.end(), part.begin(), part.end());
    }
    return roots;
}
}  // namespace detail

Scene* SceneManager::GetActiveScene() { return EnsureActive(); }

bool SceneManager::SetActiveScene(Scene* scene) {
    SceneState& s = S();
    // Only entries of this list qualify, so null, an unloaded scene and the kept scene all give
    // false.
    for (auto& sc : s.scenes) {
        if (sc.get() == scene) {
            SetActive(scene, s.active);
            return true;
        }
    }
    return false;
}

std::size_t SceneManager::sceneCount() {
    // Creates "Untitled" when nothing is loaded, so the count is at least 1.
    EnsureActive();
    return S().scenes.size();
}

Scene* SceneManager::GetSceneAt(std::size_t index) {
    EnsureActive();
    return index < S().scenes.size() ? S().scenes[index].get() : nullptr;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    // Names need not be unique; the earliest loaded match wins. Unlike GetSceneAt, this search
    // creates no scene.
    for (auto& sc : S().scenes)
        if (sc->name() == name) return sc.get();
    return nullptr;
}

Scene* SceneManager::CreateScene(std::string name) {
    SceneState& s = S();
    s.scenes.push_back(std::make_shared<Scene>(std::move(name)));
    // Called after the push, so that with nothing loaded the new scene becomes the active one and
    // no "Untitled" is made.
    EnsureActive();
    return s.scenes.back().get();
}

void SceneManager::RegisterScene(std::string name, Value document) {
    SceneState& s = S();
    // The name is copied into the build list before the next line moves it away. Registering a
    // name again replaces its document and keeps its build index.
    if (GetBuildIndex(name) < 0) s.buildScenes.push_back(name);
    s.documents[std::move(name)] = std::move(document);
}

void SceneManager::SetBuildScenes(std::vector<std::string> names) { S().buildScenes = std::move(names); }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().buildScenes.size()); }

int SceneManager::GetBuildIndex(std::string_view name) {
    const auto& list = S().buildScenes;
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::string SceneManager::GetBuildSceneName(int buildIndex) {
    const auto& list = S().buildScenes;
    return buildIndex >= 0 && buildIndex < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(buildIndex)]
                                                                         : std::string();
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    // Scenes outside the build list carry -1, so without this test a request for -1 would return
    // one of them.
    if (buildIndex < 0) return nullptr;
    for (auto& sc : S().scenes)
        if (sc->buildIndex() == buildIndex) return sc.get();
    return nullptr;
}

void SceneManager::SetSceneSource(SceneSource source) { S().source = std::move(source); }

bool SceneManager::FindSceneDocument(std::string_view name, Value& document) {
    SceneState& s = S();
    // A registered document hides one of the same name from the scene source.
    if (auto it = s.documents.find(name); it != s.documents.end()) {
        document = it->second;
    } else if (!s.source || !s.source(name, document)) {
        return false;
    }
    // Values already in the document win. With a build list of A, B, a document for B without an
    // index gets 1, and an unlisted one gets -1. A document that is not a map passes through
    // unchanged, so callers check IsMap themselves.
    if (document.IsMap() && !document.Has("name")) document.Set("name", std::string(name));
    if (document.IsMap() && !document.Has("buildIndex")) document.Set("buildIndex", GetBuildIndex(name));
    return true;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    Value document;
    if (!FindSceneDocument(name, document)) {
        Debug::LogError("LoadScene: scene " + std::string(name) + " not found");
        return nullptr;
    }
    return LoadScene(document, mode);
}

Scene* SceneManager::LoadScene(const Value& document, LoadSceneMode mode) {
    SceneState& s = S();
    // Checked before anything is unloaded, so a bad document leaves the current scenes as they
    // were.
    if (!document.IsMap()) {
        Debug::LogError("LoadScene: the document is not a scene");
        return nullptr;
    }
    std::string name = document.GetString("name", "Untitled");
    // Read now, because Unload sets s.active to null and the change event at the end needs the old
    // value.
    Scene* previouslyActive = s.active;
    // 1. Single: everything loaded goes, except the objects kept across loads.
    if (mode == LoadSceneMode::Single) {
        // Unload erases from s.scenes, so the loop needs its own list.
        auto old = s.scenes;
        for (auto& scene : old) Unload(scene);
    }
    // 2. The new scene's objects, all built before any of them wakes up.
    auto scene = std::make_shared<Scene>(name);
    scene->path_ = document.GetString("path", name);
    scene->buildIndex_ = static_cast<int>(document.GetInt("buildIndex", -1));
    // Listed, and where it applies made active, before the objects are built, so that code running
    // meanwhile which asks for the active scene does not cause an "Untitled" one to be created.
    s.scenes.push_back(scene);
    // An additive load takes over only when no scene is active. The assignment is silent; the
    // change is announced after the scene-loaded event.
    const bool activates = mode == LoadSceneMode::Single || !s.active;
    if (activates) s.active = scene.get();
    std::vector<std::shared_ptr<GameObject>> built;
    const Value& objects = document.Get("objects");
    // An entry for which Build returns null is skipped and the rest of the scene still loads.
    for (std::size_t i = 0; i < objects.Size(); ++i)
        if (auto go = ObjectTree::Build(objects.At(i), "scene " + name)) built.push_back(std::move(go));
    for (auto& go : built) ObjectTree::Place(std::move(go), nullptr, scene.get());
    // 3. The events, with a copy of the subscribers: a handler may subscribe or load again.
    auto listeners = s.loaded;
    for (auto& [id, cb] : listeners) cb(scene.get(), mode);
    // A handler above may have activated or loaded another scene; then this change is out of date
    // and is not announced.
    if (activates && s.active == scene.get()) SetActive(scene.get(), previouslyActive);
    // A handler may also have unloaded this scene. The local shared_ptr keeps it readable for this
    // test, and the caller gets null.
    return scene->IsDestroyed() ? nullptr : scene.get();
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    const std::string name = GetBuildSceneName(buildIndex);
    if (name.empty()) {
        Debug::LogError("LoadScene: no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
                        std::to_string(sceneCountInBuildSettings()) + ")");
        return nullptr;
    }
    return LoadScene(std::string_view(name), mode);
}

Scene* SceneManager::LoadSceneFromJson(std::string_view json, LoadSceneMode mode) {
    Value document;
    std::string error;
    if (!Value::ParseJson(json, document, &error)) {
        Debug::LogError("LoadScene: " + error);
        return nullptr;
    }
    // No name or index is filled in on this path: a document lacking them loads as "Untitled" with
    // build index -1.
    return LoadScene(document, mode);
}

bool SceneManager::UnloadScene(Scene* scene) {
    SceneState& s = S();
    // The kept scene does not count here, so objects living there do not allow the last ordinary
    // scene to go.
    if (s.scenes.size() <= 1) return false;
    for (auto& sc : s.scenes) {
        if (sc.get() == scene) {
            // `sc` refers to a slot in the vector that Unload erases from, hence the separate
            // owner.
            auto keep = sc;
            Unload(keep);
            // Unload leaves no active scene if it removed that one, so another is chosen before
            // returning.
            EnsureActive();
            return true;
        }
    }
    return false;
}

std::shared_ptr<LoadOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    Value document;
    // Looked up during the call, so an unknown name fails at once and registering another document
    // later does not affect this request.
    if (!FindSceneDocument(name, document) || !document.IsMap()) {
        Debug::LogError("LoadSceneAsync: scene " + std::string(name) + " not found");
        return nullptr;
    }
    return SceneOperation::Load(std::string(name), std::move(document), mode);
}

std::shared_ptr<LoadOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    const std::string name = GetBuildSceneName(buildIndex);
    if (name.empty()) {
        Debug::LogError("LoadSceneAsync: no scene with build index " + std::to_string(buildIndex) +
                        " (the build list has " + std::to_string(sceneCountInBuildSettings()) + ")");
        return nullptr;
    }
    return LoadSceneAsync(std::string_view(name), mode);
}

std::shared_ptr<LoadOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    SceneState& s = S();
    const bool loaded = std::any_of(s.scenes.begin(), s.scenes.end(), [&](auto& sc) { return sc.get() == scene; });
    // These conditions are tested again when the operation runs. With two scenes loaded, unload
    // requests for both pass here, but the second then fails in UnloadScene and is logged.
    if (!scene || !loaded || s.scenes.size() <= 1) {
        Debug::LogError("UnloadSceneAsync: the scene is not loaded or is the last one");
        return nullptr;
    }
    return SceneOperation::Unload(scene);
}

int SceneManager::AddSceneLoaded(SceneLoaded callback) {
    int id = S().nextId++;
    S().loaded.emplace_back(id, std::move(callback));
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    // An unknown id is ignored. A callback removed during an event still runs for that event,
    // which works on a copied list.
    std::erase_if(S().loaded, [id](auto& e) { return e.first == id; });
}

int SceneManager::AddSceneUnloaded(SceneUnloaded callback) {
    int id = S().nextId++;
    S().unloaded.emplace_back(id, std::move(callback));
    return id;
}

void SceneManager::RemoveSceneUnloaded(int id) {
    std::erase_if(S().unloaded, [id](auto& e) { return e.first == id; });
}

// Created on first use and held outside s.scenes, so single loads, counts and lookups by name or
// index pass it by.
Scene* SceneManager::GetKeptScene() {
    SceneState& s = S();
    if (!s.kept) s.kept = std::make_shared<Scene>("DontDestroyOnLoad");
    return s.kept.get();
}

int SceneManager::AddActiveSceneChanged(ActiveSceneChanged callback) {
    const int id = S().nextId++;
    S().activeChanged.emplace_back(id, std::move(callback));
    return id;
}

void SceneManager::RemoveActiveSceneChanged(int id) {
    std::erase_if(S().activeChanged, [id](auto& e) { return e.first == id; });
}

bool SceneManager::MoveGameObjectToScene(GameObject* root, Scene* scene) {
    if (!root || root->parent_ || root->IsDestroyed() || !scene || scene->IsDestroyed()) return false;
    SceneState& s = S();
    const bool loaded = scene == s.kept.get() ||
                        std::any_of(s.scenes.begin(), s.scenes.end(), [scene](auto& sc) { return sc.get() == scene; });
    if (!loaded) return false;
    Scene* from = root->scene_;
    // Already there counts as success, and the object keeps its place among the roots.
    if (from == scene) return true;
    // Taken before the erase, because the entry in roots_ may be the last owner of the object.
    auto self = std::static_pointer_cast<GameObject>(root->shared_from_this());
    if (from) std::erase(from->roots_, self);
    scene->roots_.push_back(self);
    root->scene_ = scene;
    return true;
}

void SceneManager::MoveToKeptScene(GameObject* root) {
    if (!root || root->parent_ || root->IsDestroyed()) return;
    Scene* kept = GetKeptScene();
    Scene* from = root->scene_;
    if (from == kept) return;
    // Holds the object while it is in neither root list.
    auto self = std::static_pointer_cast<GameObject>(root->shared_from_this());
    if (from) std::erase(from->roots_, self);
    kept->roots_.push_back(self);
    root->scene_ = kept;
}

void SceneManager::Reset() {
    SceneState& s = S();
    auto scenes = s.scenes;
    // Objects go while the scenes and subscriber lists still exist, so their teardown can still
    // use them. Unload is bypassed, so no scene-unloaded event is raised. nextId is not reset, so
    // an id from before cannot remove a later subscription.
    for (auto& scene : scenes) DestroyRoots(*scene);
    if (s.kept) DestroyRoots(*s.kept);
    s.scenes.clear();
    s.kept.reset();
    s.active = nullptr;
    s.documents.clear();
    s.buildScenes.clear();
    s.source = nullptr;
    s.loaded.clear();
    s.unloaded.clear();
    s.activeChanged.clear();
    SceneOperation::ResetOrder();
}

}  // namespace engine
