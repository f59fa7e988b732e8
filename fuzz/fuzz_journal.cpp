// The update journal and the names it lists from arbitrary bytes: a journal that reads gives the
// names written into it again, and a name the update may move is never one that climbs out of
// its folder or takes a file the shell keeps for itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzEngine.h"
#include "update/UpdateFileNames.h"
#include "update/UpdateJournal.h"

namespace {

void CheckName(std::string_view name) {
    if (!UpdateFileNames::IsStagedName(name)) return;
    if (name.empty() || name.front() == '/') fuzz::Fail("an empty or absolute name is accepted");
    if (name.find("..") != std::string_view::npos &&
        (name == ".." || name.starts_with("../") || name.find("/../") != std::string_view::npos ||
         name.ends_with("/..")))
        fuzz::Fail("a name with a \"..\" component is accepted");
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '\\') fuzz::Fail("a name with a control byte or \"\\\" is accepted");
    }
    if (name.starts_with(".staging") && (name.size() == 8 || name[8] == '/'))
        fuzz::Fail("the staging folder is accepted");
    if (name.starts_with(".update_journal")) fuzz::Fail("the journal is accepted");
    if (name == "app_version.bytes") fuzz::Fail("the application version file is accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckName(text);
    const auto names = UpdateJournal::ParseJournal(text);
    if (!names) return 0;
    std::string again = "gameshell update journal 1\n";
    for (const std::string& name : *names) {
        if (name.find('\n') != std::string::npos) fuzz::Fail("a journal name holds a line break");
        CheckName(name);
        again += name + "\n";
    }
    again += "end\n";
    if (again != text) fuzz::Fail("a journal that reads is not the journal of its names");
    return 0;
}
