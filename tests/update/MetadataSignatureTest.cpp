// Signature files of the update metadata: what verifies, what is refused and why, with keys made
// by OpenSSL and signature files written by the signing side itself.
#include <gtest/gtest.h>

#include "update/MetadataSignature.h"
#include "update/SignedMetadata.h"
#include "update/UpdateOptions.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The private half as PEM text, which Sign takes, and the public half already parsed, as it goes
// into a list of trusted keys.
struct KeyPair {
    std::string pem;
    MetadataSignature::PublicKey key{};
};

// The public key comes back as text and goes through ParsePublicKey, so each key used here has
// passed the parser too. EXPECT is used because gtest's ASSERT macros need a function that returns
// void.
KeyPair NewKey() {
    KeyPair pair;
    std::string publicText;
    std::string error;
    EXPECT_TRUE(MetadataSignature::GenerateKeyPair(pair.pem, publicText, error)) << error;
    pair.key = *MetadataSignature::ParsePublicKey(publicText);
    return pair;
}

// The statement is always for "AssetBundles" at "1.0.1"; the tests below search for and compare
// these exact values. Several keys in `pems` sign the same file, as during a key change.
std::string SignText(const Bytes& data, const std::vector<std::string>& pems, bool rollback = false) {
    std::string file;
    std::string error;
    EXPECT_TRUE(MetadataSignature::Sign(data, {"AssetBundles", "1.0.1", rollback}, pems, file, error)) << error;
    return file;
}

// gtest builds a new fixture for each test, so the three key pairs are fresh every time. A key
// counts as trusted only where a test lists it.
class MetadataSignatureTest : public ::testing::Test {
protected:
    KeyPair current = NewKey();
    KeyPair previous = NewKey();
    KeyPair stranger = NewKey();
    Bytes data = ToBytes("manifest bytes\n\0with a zero");
};

// Verify gives the reason for a refusal as text, and an empty text means the signature holds.
TEST_F(MetadataSignatureTest, VerifiesAndRefusesByCase) {
    const std::string good = SignText(data, {current.pem});
    std::string flippedSig = good;
    // Skips the two characters of the last ": " and three more, then flips one bit of the fourth
    // character of that value. The length stays the same.
    flippedSig[flippedSig.rfind(": ") + 5] ^= 0x01;
    std::string otherVersion = good;
    // The replacement is as long as the original and the signature lines stay untouched, so only
    // the signed statement differs.
    otherVersion.replace(otherVersion.find("1.0.1"), 5, "1.0.2");
    Bytes tampered = data;
    // Turns the 'i' of "manifest" (0x69) into 'I' (0x49), a change of content without a change of
    // length.
    tampered[3] ^= 0x20;
    // Cases cut or rebuild the good file at its first "ed25519": what stands before it is the
    // statement, what follows is the signature part.
    const struct Case {
        const char* what;
        Bytes data;
        std::string signatureFile;
        std::vector<MetadataSignature::PublicKey> keys;
        bool verifies;
    } cases[] = {
        {"valid", data, good, {current.key}, true},
        {"rotated: the old and the new key trusted, signed with the new",
         data,
         good,
         {previous.key, current.key},
         true},
        {"signed with both keys, trusted only the old one",
         data,
         SignText(data, {current.pem, previous.pem}),
         {previous.key},
         true},
        {"wrong key", data, good, {stranger.key}, false},
        {"no key at all", data, good, {}, false},
        {"tampered bytes", tampered, good, {current.key}, false},
        {"a byte more",
         [&] {
             // Works on a copy, since the other cases still need `data` as it was signed.
             Bytes b = data;
             b.push_back('x');
             return b;
         }(),
         good,
         {current.key},
         false},
        {"tampered signature", data, flippedSig, {current.key}, false},
        {"statement changed after signing", data, otherVersion, {current.key}, false},
        {"empty signature file", data, "", {current.key}, false},
        {"statement without signature", data, good.substr(0, good.find("ed25519")), {current.key}, false},
        {"not a signature file", data, "<html>404</html>\n", {current.key}, false},
        {"no final line break", data, good.substr(0, good.size() - 1), {current.key}, false},
        {"unknown member",
         data,
         "gameshell-signature 1\nfile: AssetBundles\nres-version: 1.0.1\nkey: x\n" + good.substr(good.find("ed25519")),
         {current.key},
         false},
    };
    for (const Case& c : cases) {
        // A new statement per case, so values read by an earlier case cannot satisfy the checks
        // below.
        MetadataSignature::Statement statement;
        const std::string why = MetadataSignature::Verify(c.data, c.signatureFile, c.keys, statement);
        EXPECT_EQ(why.empty(), c.verifies) << c.what << ": " << why;
        if (c.verifies) {
            EXPECT_EQ(statement.file, "AssetBundles") << c.what;
            EXPECT_EQ(statement.resVersion, "1.0.1") << c.what;
        }
    }
}

// Check goes further than Verify: a valid signature is still refused when its statement names
// another file or version than the caller expects.
TEST_F(MetadataSignatureTest, TheStatementCarriesTheRollbackAndIsCheckedAgainstWhatIsExpected) {
    UpdateOptions options;
    // Set by hand because these options do not come from Parse, which otherwise derives it from
    // the configured keys.
    options.signatureRequired = true;
    options.publicKeys = {current.key};
    const SignedMetadata signing(options);
    MetadataSignature::Statement statement;
    const std::string rollback = SignText(data, {current.pem}, true);
    EXPECT_EQ(signing.Check(data, rollback, "AssetBundles", "1.0.1", statement), "");
    EXPECT_TRUE(statement.rollback);
    // The same validly signed text is refused here for its name alone, and on the next line for
    // its version alone.
    EXPECT_NE(signing.Check(data, rollback, "assetbundls_size.bytes", "1.0.1", statement), "");
    EXPECT_NE(signing.Check(data, rollback, "AssetBundles", "1.0.2", statement), "");
    // Without keys nothing is checked.
    EXPECT_EQ(SignedMetadata().Check(data, "", "AssetBundles", "1.0.1", statement), "");
}

// The first version is the one in place, the second the one offered. Going from 1.0.2 to 1.0.1 is
// refused unless the rollback flag is set; an equal version is no downgrade, and the flag on a
// newer version does not make it a rollback.
TEST(SignedMetadataRules, DowngradeAndRollback) {
    EXPECT_TRUE(SignedMetadata::IsRefusedDowngrade("1.0.2", "1.0.1", false));
    EXPECT_FALSE(SignedMetadata::IsRefusedDowngrade("1.0.2", "1.0.1", true));
    EXPECT_FALSE(SignedMetadata::IsRefusedDowngrade("1.0.1", "1.0.1", false));
    EXPECT_FALSE(SignedMetadata::IsRefusedDowngrade("1.0.1", "1.0.2", false));
    EXPECT_TRUE(SignedMetadata::IsRollback("1.0.2", "1.0.1", true));
    EXPECT_FALSE(SignedMetadata::IsRollback("1.0.1", "1.0.2", true));
}

// ".sig" goes at the end of the path, before any query, which is kept. The published name is the
// last path segment without the query.
TEST(SignedMetadataRules, SignatureAddressesSitBesideTheFile) {
    EXPECT_EQ(SignedMetadata::SignatureUrl("http://h/apk/dranik_android?123"), "http://h/apk/dranik_android.sig?123");
    EXPECT_EQ(SignedMetadata::SignatureUrl("http://h/res/AssetBundles"), "http://h/res/AssetBundles.sig");
    EXPECT_EQ(SignedMetadata::PublishedName("http://h/apk/dranik_android_exp?9"), "dranik_android_exp");
}

// Key entries that cannot be read still make the signature required, so a typing error in the
// settings cannot switch the check off. Only a missing or empty list leaves it off.
TEST(UpdateOptionsTest, KeysThatDoNotReadKeepTheCheckOn) {
    const auto pair = NewKey();
    const std::string good = MetadataSignature::FormatPublicKey(pair.key);
    // `keys` counts the readable entries only: "not a key" beside a good key gives 1, "AAAA" alone
    // gives 0, both with the check required. A timeout of -1 falls back to the default of 30.
    const struct Case {
        std::string json;
        bool required;
        std::size_t keys;
        double timeout;
    } cases[] = {
        {"{}", false, 0, 30},
        {R"({"publicKeys": []})", false, 0, 30},
        {R"({"publicKeys": [")" + good + R"("], "startTimeoutSeconds": 5})", true, 1, 5},
        {R"({"publicKeys": ["not a key", ")" + good + R"("]})", true, 1, 30},
        {R"({"publicKeys": ["AAAA"]})", true, 0, 30},
        {R"({"publicKeys": "one key"})", true, 0, 30},
        {R"({"startTimeoutSeconds": -1})", false, 0, 30},
    };
    for (const Case& c : cases) {
        const UpdateOptions options = UpdateOptions::Parse(c.json);
        EXPECT_EQ(options.signatureRequired, c.required) << c.json;
        EXPECT_EQ(options.publicKeys.size(), c.keys) << c.json;
        EXPECT_EQ(options.startTimeoutSeconds, c.timeout) << c.json;
    }
}

}  // namespace
