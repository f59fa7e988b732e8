// The player's download progress: what a terminal and what a log file get to see.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/run/DownloadProgress.h"

namespace {

using tools::DownloadProgress;
using Sample = DownloadProgress::Sample;

// Units step at 1024 and carry one decimal: 1023 stays in whole bytes, 1536 / 1024 gives 1.5 KiB
// and 209715200 / 1048576 gives 200.0 MiB. A negative count shows as zero.
TEST(DownloadProgress, ByteTexts) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},         {1024, "1.0 KiB"}, {1536, "1.5 KiB"},
        {1048576, "1.0 MiB"}, {209715200, "200.0 MiB"}, {-5, "0 B"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(DownloadProgress::Bytes(bytes), text) << bytes;
}

TEST(DownloadProgress, BarShowsBytesFilesAndRate) {
    // After the sample come the rate in bytes per second and the bar width in cells: half of the
    // bytes fills 5 of 10 cells.
    EXPECT_EQ(DownloadProgress::BarLine({512 * 1024, 1024 * 1024, 3, 6}, 2048, 10),
              "[#####.....]  50%  512.0 KiB / 1.0 MiB  3/6 files  2.0 KiB/s");
    // Without a byte total the files give the fraction; more than expected stays a full bar.
    EXPECT_EQ(DownloadProgress::BarLine({100, 0, 1, 4}, 0, 4), "[#...]  25%  100 B  1/4 files  0 B/s");
    // Only the fraction is capped. The byte text keeps the real count, 3000 / 1024 = 2.9 KiB.
    EXPECT_EQ(DownloadProgress::BarLine({3000, 1000, 2, 2}, 0, 4), "[####] 100%  2.9 KiB / 1000 B  2/2 files  0 B/s");
}

TEST(DownloadProgress, TerminalRedrawsOneLineAtMostTenTimesASecond) {
    std::ostringstream out;
    DownloadProgress progress(out, true, 4);
    progress.Update({0, 4096, 0, 2}, 10.0);
    progress.Update({1024, 4096, 0, 2}, 10.05);  // too soon: not drawn
    progress.Update({2048, 4096, 1, 2}, 10.2);
    progress.Finish(11.0);
    const std::string text = out.str();
    // The draws at 10.0 and 10.2 and the closing one from Finish each return to the line start.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line, closed at the end";
    EXPECT_EQ(text.find("1.0 KiB /"), std::string::npos);
    EXPECT_NE(text.find("2.0 KiB / 4.0 KiB  1/2 files"), std::string::npos) << text;
}

TEST(DownloadProgress, PlainOutputWritesALinePerFinishedFile) {
    std::ostringstream out;
    DownloadProgress progress(out, false);
    // The integer division i / 5 changes the file count only at i = 5 and i = 10, so eleven
    // updates give three lines. The rate at i = 5 is 500 bytes over 2.5 seconds, 200 B/s.
    for (int i = 0; i <= 10; ++i) progress.Update({i * 100, 1000, i / 5, 2}, i * 0.5);
    progress.Finish(6.0);
    // The exact text below also demands that a repeated Finish adds no line.
    progress.Finish(7.0);
    EXPECT_EQ(out.str(),
              "download: 0/2 files, 0 B of 1000 B, 0 B/s\n"
              "download: 1/2 files, 500 B of 1000 B, 200 B/s\n"
              "download: 2/2 files, 1000 B of 1000 B, 200 B/s\n");
    EXPECT_EQ(out.str().find('\r'), std::string::npos);
}

TEST(DownloadProgress, NothingIsWrittenWhenNothingWasDownloaded) {
    std::ostringstream out;
    DownloadProgress progress(out, true);
    progress.Finish(1.0);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
