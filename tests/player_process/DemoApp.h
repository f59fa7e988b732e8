#pragma once
// The example game's application folder, packed as content version 1, with its channel's URL
// list served from 127.0.0.1 (or from nowhere), and the player run on it as a child process.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/serve/ServeTool.h"

namespace testsupport {

class DemoApp {
public:
    enum class Server {
        None,      // the channel's address answers nothing: the update never gets its URL list
        UpToDate,  // the URL list names the packaged version: the game starts at once
    };
    explicit DemoApp(Server server);
    ~DemoApp();

    // `gameshell run APP --persistent P --cache C` and `extra`.
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& extra,
                                        const std::vector<std::string>& env = {}) const;
    std::string Out() const { return dir_.Read("run.out"); }
    std::string Err() const { return dir_.Read("run.err"); }
    std::string Log() const { return dir_.Read("persistent/gameshell.log"); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::unique_ptr<tools::ServeTool> server_;
};

}  // namespace testsupport
