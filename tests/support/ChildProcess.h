#pragma once
// A program run in a child process, its standard output and error in files: for tests that
// need the real executable (signals, exit statuses, what reaches the terminal).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Starts `program` with `args`; `env` entries ("NAME=value") are set on top of this process's
    // environment, and "NAME=" removes NAME. Output goes to `outFile` and `errFile`.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& outFile,
                 const std::filesystem::path& errFile, const std::vector<std::string>& env = {});
    // Kills a child still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void Signal(int sig) const;
    // The exit status (128 + signal for a signal), or -1 when `limit` passed first (the child is
    // then killed).
    int Wait(std::chrono::milliseconds limit);
    bool Running();
    // Polls `ready` every few milliseconds until it holds, the child ends or `limit` passes.
    template <class Ready>
    bool WaitFor(Ready ready, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (ready()) return true;
            if (!Running()) return ready();
            Pause();
        }
        return false;
    }

private:
    static void Pause();

    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace testsupport
