#include "engine/runtime/StderrCapture.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "engine/runtime/Debug.h"

namespace engine {

namespace {
std::atomic<bool> captureOn{false};
}  // namespace

void StderrCapture::SetEnabled(bool enabled) { captureOn = enabled; }
bool StderrCapture::enabled() { return captureOn; }

StderrCapture::StderrCapture(std::string what) : what_(std::move(what)) {
    if (!captureOn) return;
    std::FILE* tmp = std::tmpfile();
    if (!tmp) return;
    file_ = ::dup(::fileno(tmp));
    std::fclose(tmp);  // the file lives on through the duplicate descriptor
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (file_ < 0 || saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        if (file_ >= 0) ::close(file_);
        saved_ = file_ = -1;
    }
}

StderrCapture::~StderrCapture() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::string text;
    char buf[4096];
    ssize_t n;
    ::lseek(file_, 0, SEEK_SET);
    while (text.size() < 64 * 1024 && (n = ::read(file_, buf, sizeof buf)) > 0) text.append(buf, std::size_t(n));
    ::close(file_);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) Debug::Log(what_ + ": " + text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace engine
