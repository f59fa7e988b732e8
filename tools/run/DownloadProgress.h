#pragma once
// DownloadProgress: the player's view of a bundle download on its standard output. On a terminal
// one line is redrawn in place (a bar, bytes, files, rate), at most ten times a second; anywhere
// else (a pipe, a log file) a plain line is written whenever another file has finished, so a log
// stays short and readable. Main thread only.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace tools {

class DownloadProgress {
public:
    struct Sample {
        std::int64_t bytes = 0;       // received so far
        std::int64_t totalBytes = 0;  // expected in all (0: unknown)
        int files = 0;                // finished
        int totalFiles = 0;
        double fraction = -1;  // done part 0..1 when the source knows it better (in-flight
                               // transfers included); otherwise bytes, then files, give it
    };

    DownloadProgress(std::ostream& out, bool terminal, int width = 30);

    // A new state at `now` seconds (any steady clock).
    void Update(const Sample& sample, double now);
    // The download has ended: the last state stays on screen and the line is closed.
    void Finish(double now);
    bool started() const { return started_; }

    // "1.5 MiB" and the like; bytes below 1 KiB as "512 B".
    static std::string Bytes(std::int64_t bytes);
    // The terminal line without the carriage return.
    static std::string BarLine(const Sample& sample, double bytesPerSecond, int width);
    static std::string PlainLine(const Sample& sample, double bytesPerSecond);

private:
    double Rate(const Sample& sample, double now) const;
    void Draw(double now);

    std::ostream& out_;
    bool terminal_;
    int width_;
    bool started_ = false;
    bool finished_ = false;
    double startTime_ = 0;
    double lastDraw_ = -1;
    int lastFiles_ = -1;
    Sample last_;
};

}  // namespace tools
