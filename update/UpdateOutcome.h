#pragma once
// UpdateOutcome: how this run's update ended, for the player's summary and exit status: nothing
// to do, updated, the old content kept after a failure or refusal, or the updated content rolled
// back because it could not start. The later of two outcomes wins, except that a rollback is
// never overwritten in the same run. Main thread only.
#include <string>
#include <string_view>

enum class UpdateResult { None, UpToDate, Updated, KeptOld, RolledBack };

class UpdateOutcome {
public:
    static UpdateResult Get();
    static const std::string& Reason();
    static void Set(UpdateResult result, std::string_view reason = {});
    static void Reset();
    // "up to date", "updated", "kept old content", "rolled back"; "" for None.
    static std::string_view Text(UpdateResult result);
    // The player's exit status for an outcome: 0 up to date or updated (or no update ran),
    // KEPT_OLD_STATUS, ROLLED_BACK_STATUS.
    static constexpr int KEPT_OLD_STATUS = 5;
    static constexpr int ROLLED_BACK_STATUS = 6;
    static int ExitStatus(UpdateResult result);
};
