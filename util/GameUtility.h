#pragma once
// GameUtility: the shell's file and path operations. The Safe operations never let a file-system
// error escape: they log a fixed text and report failure through their result. Every write
// replaces its file whole (a temporary file in the same folder, then a rename), so a crash never
// leaves half a file where a whole one was. Every operation carries a hook slot.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "binding/HookSlot.h"
#include "engine/runtime/Routine.h"
#include "launch/MonoSingleton.h"

#define GAME_UTILITY_HOOKS(OP, CTOR)       \
    CTOR()                                 \
    OP(FormatToEnginePath, 0)              \
    OP(FormatToSysFilePath, 0)             \
    OP(FullPathToAssetPath, 0)             \
    OP(GetFileExtension, 0)                \
    OP(GetSpecifyFilesInFolder, 0)         \
    OP(GetSpecifyFilesInFolder, 1)         \
    OP(GetAllFilesInFolder, 0)             \
    OP(GetAllDirsInFolder, 0)              \
    OP(CheckFileAndCreateDirWhenNeeded, 0) \
    OP(CheckDirAndCreateWhenNeeded, 0)     \
    OP(SafeWriteAllBytes, 0)               \
    OP(SafeWriteAllLines, 0)               \
    OP(SafeWriteAllText, 0)                \
    OP(SafeReadAllBytes, 0)                \
    OP(SafeReadAllLines, 0)                \
    OP(SafeReadAllText, 0)                 \
    OP(DeleteDirectory, 0)                 \
    OP(SafeClearDir, 0)                    \
    OP(SafeDeleteDir, 0)                   \
    OP(SafeDeleteFile, 0)                  \
    OP(SafeRenameFile, 0)                  \
    OP(SafeCopyFile, 0)                    \
    OP(GetScreenShotPath, 0)               \
    OP(CaptureScreen, 0)
BINDING_HOOK_TABLE(GameUtilityHooks, "GameUtility", GAME_UTILITY_HOOKS);

class GameUtility : public MonoSingleton<GameUtility> {
    ENGINE_TYPE(GameUtility, engine::Component)

public:
    using Bytes = std::vector<std::uint8_t>;
    using Paths = std::optional<std::vector<std::string>>;

    static constexpr const char* AssetsFolderName = "Assets";
    static constexpr const char* SCREENSHOT_INDEX_KEY = "qelvo_screenshot_index";

    GameUtility();

    static std::string FormatToEnginePath(const std::string& path);
    static std::string FormatToSysFilePath(const std::string& path);
    static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
    static std::string GetFileExtension(const std::string& path);
    static Paths GetSpecifyFilesInFolder(const std::string& path,
                                         const std::optional<std::vector<std::string>>& extensions,
                                         bool exclude = false);
    static Paths GetSpecifyFilesInFolder(const std::string& path, const std::string& pattern);
    static Paths GetAllFilesInFolder(const std::string& path);
    static Paths GetAllDirsInFolder(const std::string& path);
    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);

    static bool SafeWriteAllBytes(const std::string& outFile, const Bytes& outBytes);
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
    static bool SafeWriteAllText(const std::string& outFile, const std::string& text);
    static std::optional<Bytes> SafeReadAllBytes(const std::string& inFile);
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);

    // Removes a folder with everything in it; errors reach the caller (std::filesystem_error).
    static void DeleteDirectory(const std::string& dirPath);
    static bool SafeClearDir(const std::string& folderPath);
    static bool SafeDeleteDir(const std::string& folderPath);
    static bool SafeDeleteFile(const std::string& filePath);
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);

    // Takes a screenshot on the component and hands its PNG path to `ac`.
    void GetScreenShotPath(std::function<void(std::string)> ac);
    engine::Routine CaptureScreen(std::function<void(std::string)> ac);

private:
    // Runs `body` and gives its result; when it throws, logs `text` with `names` and the error's
    // message as the last argument and gives `failed`. Nothing escapes a Safe operation.
    template <class R, class Body, class... Names>
    static R Guarded(R failed, Body&& body, std::string_view text, const Names&... names);

    engine::Routine CaptureScreenBody(std::function<void(std::string)> ac);
};
