/*
 * Forks and executes a program with its output sent to files, then follows it by polling waitpid
 * without blocking. Running reaps the child when it has ended and stores its status, which Wait
 * returns. WaitFor and the destructor also go through Running, so the child's end is noticed in
 * one place.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace testsupport {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                           const std::vector<std::string>& env) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: only async-signal-safe work would be strictly right here, but the test process
    // is single-threaded at this point in the tests that use it.
    for (const std::string& e : env) {
        // "DISPLAY=" has its only '=' at the last position (7 of 8 characters) and is removed;
        // "DISPLAY=:99" sets ":99".
        const auto eq = e.find('=');
        if (eq == e.size() - 1) ::unsetenv(e.substr(0, eq).c_str());
        else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    const int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, STDIN_FILENO);
    // Default signal dispositions and mask, whatever the test runner set.
    sigset_t none;
    // A blocked signal mask survives exec, so without this the program could miss the signals a
    // test sends.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

bool ChildProcess::Running() {
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    // With WNOHANG, 0 means the child has not ended yet. Once reaped it cannot be waited for
    // again, hence the stored status.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // An exit with 4 is kept as 4, an end by SIGKILL (9) as 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    // The condition never holds, so WaitFor returns false both when the child ends and when time
    // runs out; Running tells the two apart.
    if (!WaitFor([] { return false; }, limit) && Running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        status_ = -2;
        return -1;
    }
    return status_;
}

void ChildProcess::Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}  // namespace testsupport
