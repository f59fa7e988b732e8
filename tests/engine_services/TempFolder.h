/*
 * Gives a test its own folder on disk, with helpers that read and write whole files by a name
 * relative to it. Contents pass through in binary mode, so bytes stay as they are.
 */
#pragma once
// A fresh folder under the system temporary folder, removed with everything in it at the end.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine_services_test {

class TempFolder {
public:
    TempFolder() {
        // The counter separates folders within one process and the process id separates processes
        // running side by side.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("gameshell-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a run that ended early may have left a folder of this name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

}  // namespace engine_services_test
