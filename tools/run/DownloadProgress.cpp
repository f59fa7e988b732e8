/*
 * Turns download samples into progress text on a stream. Update stores each sample and decides
 * whether it is time to draw, Draw formats the stored one as a bar or a plain line, and Finish
 * draws what is still due and closes the output. The clock starts at the first Update, and later
 * calls must pass times from the same clock. After Finish, further updates are ignored.
 */
#include "tools/run/DownloadProgress.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

namespace tools {

namespace {
constexpr double REDRAW_SECONDS = 0.1;

// A negative fraction means not given; bytes are used next, then files, each only if its total is
// known. Counts beyond the total are held at 1.
double Fraction(const DownloadProgress::Sample& s) {
    if (s.fraction >= 0) return std::min(s.fraction, 1.0);
    if (s.totalBytes > 0) return std::clamp(static_cast<double>(s.bytes) / static_cast<double>(s.totalBytes), 0.0, 1.0);
    if (s.totalFiles > 0) return std::clamp(static_cast<double>(s.files) / s.totalFiles, 0.0, 1.0);
    return 0;
}
}  // namespace

DownloadProgress::DownloadProgress(std::ostream& out, bool terminal, int width)
    : out_(out), terminal_(terminal), width_(std::max(width, 1)) {}

std::string DownloadProgress::Bytes(std::int64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", std::max<std::int64_t>(bytes, 0));
    static constexpr const char* UNITS[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1572864 bytes start as 1536 KiB and become "1.5 MiB" after one division. The index test
    // stops at the last unit, so larger values stay in TiB.
    while (value >= 1024 && unit + 1 < std::size(UNITS)) {
        value /= 1024;
        ++unit;
    }
    return fmt::format("{:.1f} {}", value, UNITS[unit]);
}

std::string DownloadProgress::BarLine(const Sample& s, double rate, int width) {
    const double fraction = Fraction(s);
    // Rounds down, so the bar fills only at the very end: 0.99 of width 30 is 29.7 and draws 29
    // marks.
    const int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    const std::string total = s.totalBytes > 0 ? " / " + Bytes(s.totalBytes) : "";
    return fmt::format("[{}] {:3.0f}%  {}{}  {}/{} files  {}/s", bar, fraction * 100, Bytes(s.bytes), total, s.files,
                       s.totalFiles, Bytes(static_cast<std::int64_t>(rate)));
}

std::string DownloadProgress::PlainLine(const Sample& s, double rate) {
    const std::string total = s.totalBytes > 0 ? " of " + Bytes(s.totalBytes) : "";
    return fmt::format("download: {}/{} files, {}{}, {}/s", s.files, s.totalFiles, Bytes(s.bytes), total,
                       Bytes(static_cast<std::int64_t>(rate)));
}

double DownloadProgress::Rate(const Sample& s, double now) const {
    // The average since the first sample, not the current speed. At the first sample no time has
    // passed, and the rate is 0.
    const double elapsed = now - startTime_;
    return elapsed > 0 ? static_cast<double>(s.bytes) / elapsed : 0;
}

void DownloadProgress::Update(const Sample& sample, double now) {
    if (finished_) return;
    if (!started_) {
        started_ = true;
        startTime_ = now;
    }
    last_ = sample;
    if (terminal_) {
        // The negative start value makes the first sample draw at once. Samples skipped here are
        // still kept in last_.
        if (lastDraw_ < 0 || now - lastDraw_ >= REDRAW_SECONDS) Draw(now);
    } else if (sample.files != lastFiles_) {
        Draw(now);
    }
}

void DownloadProgress::Draw(double now) {
    lastDraw_ = now;
    lastFiles_ = last_.files;
    if (terminal_) {
        // "\x1b[K" clears what a longer earlier line left behind.
        out_ << '\r' << BarLine(last_, Rate(last_, now), width_) << "\x1b[K" << std::flush;
    } else {
        out_ << PlainLine(last_, Rate(last_, now)) << '\n' << std::flush;
    }
}

void DownloadProgress::Finish(double now) {
    if (!started_ || finished_) return;
    // On a terminal the last sample may have been held back by the redraw interval, so it is drawn
    // once more before the line ends.
    if (terminal_ || last_.files != lastFiles_) Draw(now);
    if (terminal_) out_ << '\n' << std::flush;
    finished_ = true;
}

}  // namespace tools
