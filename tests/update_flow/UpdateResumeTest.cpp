// An interrupted download resumed by the next run: staged bundles that match the same server
// manifest are kept and only the rest is fetched (and sized in the prompt); a staged file that
// does not match is continued with an HTTP range (or fetched whole when the server does not answer
// the range as asked, or the result fails its hash); a different server manifest discards them all.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "tests/update_flow/UpdateFlowFixture.h"
#include "update/AssetbundleUpdater.h"
#include "update/SizeList.h"
#include "update/UpdateResume.h"

namespace fs = std::filesystem;

namespace updateflow {
namespace {

class UpdateResumeTest : public UpdateFlowFixture {
protected:
    // A run of the update to 1.0.1 that ends with at least three bundles staged and one stalled.
    std::vector<std::string> Interrupt() {
        PackPackaged(MakeContent("1.0.0", 6));
        PackServer(MakeContent("1.0.1", 6, {0, 1, 2, 3, 4, 5}));
        Publish(UrlList("1.0.1"));
        server->FaultOnce("/res/data0.assetbundle", ContentServer::Fault::Stall);
        Launch();
        auto chain = StartChain();
        // The stalled one must have been asked for, or its fault would meet the next run.
        EXPECT_TRUE(StepUntil([&] {
            return updater->GetDownloadState().finishedDownloadCount >= 3 &&
                   server->CountOf("/res/data0.assetbundle") >= 1;
        }));
        ResetForNextRun(true);
        PackPackaged(MakeContent("1.0.0", 6));
        std::vector<std::string> staged;
        for (const auto& entry : fs::directory_iterator(Persistent(".staging")))
            staged.push_back(entry.path().filename().string());
        return staged;
    }
    std::set<std::string> Fetched() const {
        const auto list = BundleRequests();
        return {list.begin(), list.end()};
    }
};

TEST_F(UpdateResumeTest, TheSameManifestKeepsTheStagedBundlesAndPromptsForTheRestOnly) {
    const std::vector<std::string> staged = Interrupt();
    ASSERT_GE(staged.size(), 3u);
    // One staged file was cut short by the interruption: it does not match and is fetched again.
    const std::string& cut = staged.front();
    fs::resize_file(Persistent(".staging/" + cut), 10);
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});

    const auto fetched = Fetched();
    EXPECT_TRUE(fetched.contains(cut));
    for (const auto& name : staged) {
        if (name != cut) {
            EXPECT_FALSE(fetched.contains(name)) << name;
        }
    }
    // The prompt sizes only what is fetched.
    const auto sizes = SizeList::Parse(ReadServer("res/assetbundls_size.bytes"));
    int remaining = 0;
    for (const auto& name : fetched) remaining += sizes.at(name);
    const auto state = updater->GetDownloadState();
    EXPECT_EQ(state.downloadSize, remaining);
    EXPECT_EQ(state.totalDownloadCount, static_cast<int>(fetched.size()));
    EXPECT_EQ(Notices(),
              std::vector<std::string>{"text15|download " + AssetbundleUpdater::KBSizeToString(remaining) + "?|text4"});
    // Every bundle of the new set is in place and nothing waits any more.
    for (const auto& name : staged) EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
    EXPECT_FALSE(fs::exists(Persistent(".staging")));
    EXPECT_FALSE(fs::exists(dir.path() / "persistent" / UpdateResume::MarkerFileName));
}

TEST_F(UpdateResumeTest, ADifferentServerManifestDiscardsTheStagedBundles) {
    const std::vector<std::string> staged = Interrupt();
    ASSERT_GE(staged.size(), 3u);
    PackServer(MakeContent("1.0.2", 6, {0, 1, 2, 3, 4, 5}));
    Publish(UrlList("1.0.2"));
    Launch();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.2"});
    EXPECT_FALSE(log.Contains("Update resumed"));
    for (const auto& name : staged) EXPECT_TRUE(Fetched().contains(name)) << name;
    for (const auto& name : staged) EXPECT_EQ(PersistentText(name), ReadServer("res/" + name)) << name;
}

// A staged file cut off by the interruption: its download asks only for the rest, and whatever the
// server answers, or whatever the partial holds, the bundle ends correct without a failure shown.
TEST_F(UpdateResumeTest, APartialFileContinuesWithARangeOrFallsBackToTheWholeBody) {
    using Fault = ContentServer::Fault;
    enum class Partial { Cut, CutAndCorrupted, LargerThanListed };
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        Partial partial;
        bool rangeAsked;
        bool askedAgainWhole;
    };
    const Case cases[] = {
        {"range honoured", std::nullopt, Partial::Cut, true, false},
        {"range ignored (200)", Fault::WholeOnly, Partial::Cut, true, false},
        {"wrong Content-Range", Fault::BadRange, Partial::Cut, true, true},
        {"partial corrupted", std::nullopt, Partial::CutAndCorrupted, true, true},
        {"partial over the listed size", std::nullopt, Partial::LargerThanListed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> staged = Interrupt();
        ASSERT_GE(staged.size(), 3u);
        const std::string& name = staged.front();
        const std::string whole = ReadServer("res/" + name);
        ASSERT_GT(whole.size(), 16u);
        const std::size_t kept = whole.size() / 2;
        std::string partial = whole.substr(0, kept);
        if (c.partial == Partial::CutAndCorrupted) partial[kept / 2] ^= 0x5a;
        if (c.partial == Partial::LargerThanListed) partial = whole + std::string(80 * 1024, 'x');
        {
            std::ofstream out(Persistent(".staging/" + name), std::ios::binary | std::ios::trunc);
            out << partial;
        }
        const std::string path = "/res/" + name;
        if (c.fault) {
            ContentServer::Behaviour b;
            b.fault = *c.fault;
            server->Set(path, b);
        }
        Launch();
        ASSERT_TRUE(RunChain());
        EXPECT_EQ(Trace(), std::vector<std::string>{"start 1.0.1"});
        EXPECT_EQ(Notices().size(), 1u);  // the size prompt; no failure
        EXPECT_EQ(PersistentText(name), whole);
        // The prompt counts only what remains of a partial within its listed size.
        const auto sizes = SizeList::Parse(ReadServer("res/assetbundls_size.bytes"));
        int remaining = 0;
        for (const auto& fetchedName : Fetched()) remaining += sizes.at(fetchedName);
        const int keptKB = static_cast<int>(partial.size() / 1024);
        if (keptKB > 0 && keptKB < sizes.at(name)) remaining -= keptKB;
        EXPECT_EQ(updater->GetDownloadState().downloadSize, remaining);

        std::vector<std::string> asked;
        if (c.rangeAsked) asked.push_back("bytes=" + std::to_string(kept) + "-");
        if (!c.rangeAsked || c.askedAgainWhole) asked.push_back("");
        EXPECT_EQ(server->RangesAsked(path), asked);
        // A range honoured sends only the rest; the other answers send the whole body once (the
        // wrong range's whole answer, refused, once more), a corrupted partial its rest then all.
        std::uint64_t served = whole.size();
        if (c.fault == Fault::BadRange) served = 2 * whole.size();
        if (!c.fault && c.partial != Partial::LargerThanListed) served = whole.size() - kept;
        if (c.partial == Partial::CutAndCorrupted) served += whole.size();
        EXPECT_EQ(server->BytesServed(path), served);
        server->Clear(path);
        ResetForNextRun();
    }
}

}  // namespace
}  // namespace updateflow
