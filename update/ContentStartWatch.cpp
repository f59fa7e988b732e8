/*
 * Takes a trial of new content to one of two ends, confirmed or rolled back, driven by the frame
 * loop. Begin attaches or resets the component, Update polls the Lua host, and FailAndRestore
 * hands over to a coroutine that rebuilds bundles and Lua on the restored files. Two flags join
 * the steps: finished_ stops the polling, and restarting_ keeps Pending true until the old content
 * has been started.
 */
#include "update/ContentStartWatch.h"

#include <fmt/format.h>

#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/AssetBundleManager.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"
#include "launch/Logger.h"
#include "lua/XLuaManager.h"
#include "update/BuildUtils.h"
#include "update/ContentRollback.h"
#include "update/UpdateOutcome.h"
#include "update/VersionRules.h"

ContentStartWatch* ContentStartWatch::Begin(double timeoutSeconds) {
    const std::string persistent = engine::Application::persistentDataPath();
    if (!ContentRollback::TrialPending(persistent)) return nullptr;
    XLuaManager* lua = XLuaManager::Instance();
    if (!lua || !lua->gameObject()) return nullptr;
    // A watch already on the host is reused with its clock and finished flag set back, so a second
    // Begin adds no second component.
    ContentStartWatch* watch = lua->gameObject()->GetComponent<ContentStartWatch>();
    if (!watch) watch = lua->gameObject()->AddComponent<ContentStartWatch>();
    watch->timeoutSeconds_ = timeoutSeconds;
    watch->elapsed_ = 0;
    watch->finished_ = false;
    Logger::Log("Content rollback: watching the first start of the new content ({0} s)", timeoutSeconds);
    return watch;
}

bool ContentStartWatch::Pending() {
    const auto* watch = engine::Object::FindObjectOfType<ContentStartWatch>(true);
    return watch && (!watch->finished_ || watch->restarting_);
}

void ContentStartWatch::Update() {
    if (finished_) return;
    XLuaManager* lua = XLuaManager::Instance();
    const std::string persistent = engine::Application::persistentDataPath();
    // The error is tested before the start flag, so content that raised an error fails even if the
    // game also reports itself started.
    if (!lua->get_EntryError().empty()) {
        FailAndRestore("its Lua entry raised: " + lua->get_EntryError().substr(0, 500));
    } else if (lua->get_HasGameStart()) {
        finished_ = true;
        ContentRollback::Confirm(persistent);
    } else if ((elapsed_ += engine::Time::unscaledDeltaTime()) >= timeoutSeconds_) {
        FailAndRestore(fmt::format("the game did not start within {} s", timeoutSeconds_));
    }
}

void ContentStartWatch::FailAndRestore(const std::string& reason) {
    // Set before the restore, so that the frames during the restart do not run the checks again.
    finished_ = true;
    if (!ContentRollback::Fail(engine::Application::persistentDataPath(), reason)) return;
    UpdateOutcome::Set(UpdateResult::RolledBack, reason);
    restarting_ = true;
    StartCoroutine(RestartOnOldContent());
}

engine::Routine ContentStartWatch::RestartOnOldContent() {
    // What an update's finish does, on the restored set, then the game's start.
    auto* bundles = AssetBundles::AssetBundleManager::Instance();
    // Cleanup comes before Initialize because the manager still holds state from the content that
    // failed.
    co_await bundles->Cleanup();
    co_await bundles->Initialize();
    const VersionRules::LocalResVersion local =
        VersionRules::ApplyResVersionRule(VersionRules::ReadPackagedText(BuildUtils::ResVersionFileName));
    XLuaManager* lua = XLuaManager::Instance();
    const std::string luaBundle = lua->get_AssetbundleName();
    bundles->SetAssetBundleResident(luaBundle, true);
    if (auto loader = bundles->LoadAssetBundleAsync(luaBundle)) {
        // Awaited before Restart, so the load of the Lua bundle has ended when Lua is set up
        // again.
        co_await loader;
        loader->Dispose();
    }
    lua->Restart();
    lua->StartHotfix(false);
    lua->StartGame();
    restarting_ = false;
    Logger::Log("Content rollback: the game started again on resource version {0}", local.clientResVersion);
}
