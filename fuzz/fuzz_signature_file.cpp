// Signature files from arbitrary bytes: whatever the server sends beside the metadata, checking
// it never crashes, and nothing verifies without a signature made by the trusted key. The fuzzer
// also mutates a genuine signature file (written once at start), so the parser's deeper paths are
// reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzEngine.h"
#include "update/MetadataSignature.h"

namespace {

struct Fixture {
    std::vector<std::uint8_t> data{'1', '.', '0', '.', '1'};
    std::vector<MetadataSignature::PublicKey> keys;
    std::string genuine;
    Fixture() {
        std::string pem, publicText, error;
        MetadataSignature::GenerateKeyPair(pem, publicText, error);
        keys.push_back(*MetadataSignature::ParsePublicKey(publicText));
        MetadataSignature::Sign(data, {"res_version.bytes", "1.0.1", false}, {pem}, genuine, error);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::QuietEngineLog();
    static const Fixture f;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    MetadataSignature::Statement statement;
    const bool verifies = MetadataSignature::Verify(f.data, text, f.keys, statement).empty();
    // Only the genuine file (or one differing in what the signature does not cover: nothing) passes.
    if (verifies && text != f.genuine) {
        // A second signature line appended to a genuine file is allowed.
        if (text.compare(0, f.genuine.size(), f.genuine) != 0) fuzz::Fail("a file that was not signed verifies");
    }
    if (verifies && (statement.file != "res_version.bytes" || statement.resVersion != "1.0.1")) {
        fuzz::Fail("a verified statement differs from what was signed");
    }
    // The same bytes as data: never a crash.
    MetadataSignature::Verify(std::vector<std::uint8_t>(bytes, bytes + size), f.genuine, f.keys, statement);
    return 0;
}
