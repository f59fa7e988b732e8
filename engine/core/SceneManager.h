#pragma once
// engine::SceneManager: the loaded scenes, the active one (where new root objects go), the
// scene of objects kept across loads, and scene loading from documents:
//
//   { "name": "Launch", "objects": [ <object>, ... ] }
//   <object> = { "name": "UIRoot", "active": true,
//                "components": [ { "type": "RectTransform", "enabled": true, <fields> }, ... ],
//                "children": [ <object>, ... ] }
//
// A scene is loaded by name from the registered documents or the scene source (the player
// reads the application folder), or straight from a document. Loading is immediate: the objects
// exist, awake and enabled when LoadScene returns, and the scene-loaded event has been raised.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LoadSceneMode.h"
#include "engine/core/Value.h"

namespace engine {

class Scene;
class GameObject;
class LoadOperation;

class SceneManager {
public:
    using SceneLoaded = std::function<void(Scene*, LoadSceneMode)>;
    using SceneUnloaded = std::function<void(Scene*)>;
    // The scene that was active (null when none was) and the one that is now.
    using ActiveSceneChanged = std::function<void(Scene* previous, Scene* next)>;
    // Fills `document` for a scene name; false when there is no such scene.
    using SceneSource = std::function<bool(std::string_view name, Value& document)>;

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    // Loaded scenes, without the scene of kept objects.
    static std::size_t sceneCount();
    static Scene* GetSceneAt(std::size_t index);
    static Scene* GetSceneByName(std::string_view name);
    // An empty scene, loaded additively.
    static Scene* CreateScene(std::string name);

    // Also lists the scene in the build list when it is not there yet.
    static void RegisterScene(std::string name, Value document);
    static void SetSceneSource(SceneSource source);

    // The application's scenes in build order (the player lists APP_DIR/scenes, the launch scene
    // first); a scene's build index is its position in this list, -1 for a scene not in it.
    static void SetBuildScenes(std::vector<std::string> names);
    static int sceneCountInBuildSettings();
    static int GetBuildIndex(std::string_view name);
    // The name at a build index; empty when the index is outside the list.
    static std::string GetBuildSceneName(int buildIndex);
    // The loaded scene of that build index (the first loaded when there are several); null when
    // none is loaded.
    static Scene* GetSceneByBuildIndex(int buildIndex);

    // Null (and an error logged) when the scene is unknown or its document is not a scene.
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene* LoadScene(const char* name, LoadSceneMode mode = LoadSceneMode::Single) {
        return LoadScene(std::string_view(name), mode);
    }
    static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single) {
        return LoadScene(std::string_view(name), mode);
    }
    static Scene* LoadScene(const Value& document, LoadSceneMode mode = LoadSceneMode::Single);
    // By build index; null (logged) for an index outside the build list.
    static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static Scene* LoadSceneFromJson(std::string_view json, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects at once; false when it is not loaded or is the last one.
    static bool UnloadScene(Scene* scene);

    // The document of a scene by name (registered first, then the scene source); false, and
    // nothing logged, when there is none.
    static bool FindSceneDocument(std::string_view name, Value& document);
    // Asynchronous forms (engine/core/SceneOperation.h): the scene is read in the next frame and
    // activated (built, awake, the scene-loaded event raised) once allowSceneActivation is true,
    // loads activating in the order they were asked for. Null (logged) for an unknown scene; an
    // unload is null when the scene is not loaded or is the last one.
    static std::shared_ptr<LoadOperation> LoadSceneAsync(std::string_view name,
                                                         LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<LoadOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<LoadOperation> UnloadSceneAsync(Scene* scene);

    static int AddSceneLoaded(SceneLoaded callback);
    static void RemoveSceneLoaded(int id);
    static int AddSceneUnloaded(SceneUnloaded callback);
    static void RemoveSceneUnloaded(int id);
    // Raised when another scene becomes the active one (SetActiveScene, a single load).
    static int AddActiveSceneChanged(ActiveSceneChanged callback);
    static void RemoveActiveSceneChanged(int id);

    // Moves a root object (and its tree) into another loaded scene; false when the object is
    // not a root or the scene is not loaded.
    static bool MoveGameObjectToScene(GameObject* root, Scene* scene);

    // The scene holding objects kept across loads ("DontDestroyOnLoad").
    static Scene* GetKeptScene();
    static void MoveToKeptScene(GameObject* root);

    // Destroys every object and scene and forgets documents, source, build list and subscribers
    // (tests, engine shutdown).
    static void Reset();
};

}  // namespace engine
