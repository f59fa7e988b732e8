/*
 * Keeps one result and its reason for the whole process, without locking. Set replaces both
 * together, and Text and ExitStatus map a result without reading that state.
 */
#include "update/UpdateOutcome.h"

namespace {

UpdateResult current = UpdateResult::None;
std::string reason;

}  // namespace

UpdateResult UpdateOutcome::Get() { return current; }

const std::string& UpdateOutcome::Reason() { return reason; }

void UpdateOutcome::Set(UpdateResult result, std::string_view why) {
    // After a rollback a later KeptOld or Updated is dropped along with its reason, but another
    // RolledBack may still replace the reason. Only Reset lifts this.
    if (current == UpdateResult::RolledBack && result != UpdateResult::RolledBack) return;
    current = result;
    // The reason may quote content (a Lua error): no control bytes reach the terminal.
    reason.assign(why.substr(0, 300));
    // Replaces byte for byte, so "a\nb" becomes "a b" and the length stays.
    for (char& c : reason) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
}

void UpdateOutcome::Reset() {
    current = UpdateResult::None;
    reason.clear();
}

std::string_view UpdateOutcome::Text(UpdateResult result) {
    switch (result) {
        case UpdateResult::None: return "";
        case UpdateResult::UpToDate: return "up to date";
        case UpdateResult::Updated: return "updated";
        case UpdateResult::KeptOld: return "kept old content";
        case UpdateResult::RolledBack: return "rolled back";
    }
    return "";
}

int UpdateOutcome::ExitStatus(UpdateResult result) {
    switch (result) {
        case UpdateResult::KeptOld: return KEPT_OLD_STATUS;
        case UpdateResult::RolledBack: return ROLLED_BACK_STATUS;
        default: return 0;
    }
}
