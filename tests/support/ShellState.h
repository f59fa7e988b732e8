#pragma once
// Back to the state of a fresh process between tests that run the shell's services: the frame
// loop and scenes, hook slots, messaging, the URL settings, the pools, the channel manager and the
// Lua host's script source. Header-only: only tests that link the shell include it.
#include "binding/HookSlot.h"
#include "bundles/AssetAsyncLoader.h"
#include "bundles/AssetBundleAsyncLoader.h"
#include "bundles/ResourceWebRequester.h"
#include "channel/ChannelManager.h"
#include "engine/runtime/Engine.h"
#include "lua/Messenger.h"
#include "lua/XLuaManager.h"
#include "update/UpdateOutcome.h"
#include "util/URLSetting.h"

namespace testsupport {

inline void ResetShellState() {
    engine::Engine::Reset();
    Messenger::Reset();
    binding::HookRegistry::ClearAll();
    URLSetting::Reset();
    AssetBundles::ResourceWebRequester::ResetPool();
    AssetBundles::AssetBundleAsyncLoader::ResetPool();
    AssetBundles::AssetAsyncLoader::ResetPool();
    GameChannel::ChannelManager::Release();
    XLuaManager::SetScriptSource({});
    UpdateOutcome::Reset();
}

}  // namespace testsupport
