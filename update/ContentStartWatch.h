#pragma once
// ContentStartWatch: watches updated content's first start. Added (on the Lua host's object,
// which outlives the launch screen) when the update chain hands over to StartGame while a kept
// previous set waits (ContentRollback::TrialPending). Every frame: the Lua entry raised -> the
// content failed; the game has started -> confirmed, the kept files go; `timeoutSeconds` of
// frame time without a start -> failed. A failure restores the previous set at once, reloads the
// bundles and the Lua environment on it and starts the old content. Main thread only.
#include <string>

#include "engine/core/MonoBehaviour.h"
#include "engine/runtime/Routine.h"

class ContentStartWatch : public engine::MonoBehaviour {
    ENGINE_TYPE(ContentStartWatch, engine::MonoBehaviour)

public:
    // Adds the watch unless one runs already; nothing when no trial is pending.
    static ContentStartWatch* Begin(double timeoutSeconds);

    // Whether a watched start is still open: not yet confirmed, or the old content not yet
    // started again after a failure.
    static bool Pending();

    void Update() override;

private:
    void FailAndRestore(const std::string& reason);
    engine::Routine RestartOnOldContent();

    double timeoutSeconds_ = 30;
    double elapsed_ = 0;
    bool finished_ = false;
    bool restarting_ = false;
};
