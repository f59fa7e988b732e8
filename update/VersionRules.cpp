/*
 * Decides which version texts are in force by comparing the packaged ones with the copies in the
 * persistent folder, then writes the result back. ApplyAppVersionRule has to run before
 * ApplyResVersionRule: it may delete the whole persistent folder, resource version included, and
 * it stores the application version that the second rule reads back from the channel manager.
 * Access to the persistent files goes through GameUtility, so errors there are logged and turned
 * into results instead of being thrown.
 */
#include "update/VersionRules.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "channel/ChannelManager.h"
#include "engine/runtime/Application.h"
#include "launch/Logger.h"
#include "update/BuildUtils.h"
#include "util/GameUtility.h"

namespace {

constexpr const char* BUNDLE_FOLDER = BuildUtils::ManifestBundleName;

}  // namespace

std::string VersionRules::PersistentBundleFolder() {
    return engine::Application::persistentDataPath() + "/" + BUNDLE_FOLDER;
}

std::string VersionRules::PersistentFilePath(std::string_view fileName) {
    return PersistentBundleFolder() + "/" + std::string(fileName);
}

std::string VersionRules::PackagedFilePath(std::string_view fileName) {
    return engine::Application::streamingAssetsPath() + "/" + BUNDLE_FOLDER + "/" + std::string(fileName);
}

std::string VersionRules::ReadPackagedText(std::string_view fileName) {
    const std::string path = PackagedFilePath(fileName);
    std::error_code ec;
    // A missing file gives the empty text without a log entry; the error-code overload keeps a
    // failed check from throwing.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), ec)) return {};
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        Logger::LogError("read packaged file failed! path = {0}", path);
        return {};
    }
    return text;
}

std::string VersionRules::ReadPersistentText(std::string_view fileName) {
    return GameUtility::SafeReadAllText(PersistentFilePath(fileName)).value_or("");
}

std::string VersionRules::ApplyAppVersionRule(const std::string& streamingAppVersion) {
    const std::string persistentAppVersion = ReadPersistentText(BuildUtils::AppVersionFileName);
    Logger::Log("streamingAppVersion = {0}, persistentAppVersion = {1}", streamingAppVersion, persistentAppVersion);
    // The second argument is the candidate for being newer, here the packaged version. An empty
    // persistent text, as on a first run, leaves nothing to compare, so nothing is deleted.
    if (!persistentAppVersion.empty() && BuildUtils::CheckIsNewVersion(persistentAppVersion, streamingAppVersion)) {
        // A newer package was installed over the last run: what was downloaded for the old one
        // (bundles, manifest, resource version) no longer belongs to it.
        GameUtility::SafeDeleteDir(PersistentBundleFolder());
    }
    // Has to follow the delete, because this file lies in the deleted folder; the write creates
    // the folder again. Written earlier, the text would be lost and the next start would have no
    // version to compare.
    GameUtility::SafeWriteAllText(PersistentFilePath(BuildUtils::AppVersionFileName), streamingAppVersion);
    GameChannel::ChannelManager::instance()->set_appVersion(streamingAppVersion);
    return streamingAppVersion;
}

VersionRules::LocalResVersion VersionRules::ApplyResVersionRule(const std::string& streamingResVersion) {
    LocalResVersion result;
    result.clientAppVersion = GameChannel::ChannelManager::instance()->get_appVersion();
    result.resVersionPath = PersistentFilePath(BuildUtils::ResVersionFileName);
    const std::string persistentResVersion = ReadPersistentText(BuildUtils::ResVersionFileName);
    Logger::Log("--------------------------------------streamingResVersion " + streamingResVersion);
    Logger::Log("persistentResVersion " + persistentResVersion);
    // The arguments are swapped compared with the application rule: here the persistent copy must
    // prove newer. Equal versions or an empty persistent text fall to the packaged one.
    const bool persistentIsNewer =
        !persistentResVersion.empty() && BuildUtils::CheckIsNewVersion(streamingResVersion, persistentResVersion);
    result.clientResVersion = persistentIsNewer ? persistentResVersion : streamingResVersion;
    GameUtility::SafeWriteAllText(result.resVersionPath, result.clientResVersion);
    GameChannel::ChannelManager::instance()->set_resVersion(result.clientResVersion);
    return result;
}
