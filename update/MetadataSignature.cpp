/*
 * Signs metadata files and checks such signatures, with the signed bytes being the statement text
 * followed directly by the file's data. Sign builds the statement, signs that message once per key
 * and appends one line per signature; Verify has Parse split the text again and tries the
 * signatures against the given keys. Both sides go through Message, so a change to its layout or
 * to StatementText breaks signatures already published. The remaining methods create keys and
 * convert them to text, and OpenSSL objects are held in owning pointers so that early returns free
 * them.
 */
#include "update/MetadataSignature.h"

#include <algorithm>
#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed length of an Ed25519 signature, required of both parsed and newly made ones.
constexpr std::size_t SIGNATURE_BYTES = 64;
constexpr std::string_view SIGNATURE_KEY = "ed25519";

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Four characters per started group of three bytes: a 32-byte key gives 4 * (34 / 3) = 44
// characters, a 64-byte signature 88. EVP_EncodeBlock also writes a closing zero, which lands on
// the string's own terminator.
std::string Base64(std::span<const std::uint8_t> bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

// Strict base64 (the standard alphabet, padded); nothing on any other text.
std::optional<Bytes> FromBase64(std::string_view text) {
    // The upper limit also keeps the length well inside the int that EVP_DecodeBlock takes.
    if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return std::nullopt;
    const std::size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    // EVP_DecodeBlock tolerates white space around the text, so each character before the padding
    // is checked here first. An equals sign anywhere but in the last two places fails too.
    for (std::size_t i = 0; i < text.size() - pad; ++i) {
        const char c = text[i];
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!ok) return std::nullopt;
    }
    Bytes out(text.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
    // The decoder returns whole groups of three and counts padding as zero bytes: 44 characters
    // with one "=" give 33 bytes, cut here to 32.
    out.resize(out.size() - pad);
    return out;
}

// Refusing control characters keeps a value on its own line, so a file name cannot smuggle another
// member into the statement. The cast to unsigned lets UTF-8 bytes through, which would be
// negative where char is signed.
bool PlainValue(std::string_view value) {
    return !value.empty() && value.size() <= 1024 &&
           std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The statement as the signer writes it, lines ending in "\n".
std::string StatementText(const MetadataSignature::Statement& s) {
    // The rollback line is written only when set; Parse leaves the flag false when the line is
    // absent.
    std::string text(MetadataSignature::MAGIC);
    text += "\nfile: " + s.file + "\nres-version: " + s.resVersion + "\n";
    if (s.rollback) text += "rollback: yes\n";
    return text;
}

Bytes Message(std::string_view statement, std::span<const std::uint8_t> data) {
    Bytes message(statement.begin(), statement.end());
    message.insert(message.end(), data.begin(), data.end());
    return message;
}

Pkey ReadPrivateKey(std::string_view pem) {
    // The BIO reads the caller's memory without copying it, so `pem` has to outlive it, as it does
    // within this call.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // Other key types are refused here, so callers can count on 32-byte public keys and 64-byte
    // signatures.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

bool RawPublicKey(EVP_PKEY* key, MetadataSignature::PublicKey& out) {
    // Goes in as the room available and comes back as the length written.
    std::size_t len = out.size();
    return EVP_PKEY_get_raw_public_key(key, out.data(), &len) == 1 && len == out.size();
}

bool VerifyOne(const MetadataSignature::PublicKey& publicKey, std::span<const std::uint8_t> signature,
               std::span<const std::uint8_t> message) {
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    // Ed25519 hashes the message itself: no digest is named.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a match; 0 is a mismatch and other values are errors, and both count as not
    // verified.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

// The statement text is a view into the text given to Parse, so a ParsedFile must not be used
// after that text is gone.
struct ParsedFile {
    MetadataSignature::Statement statement;
    std::string_view statementText;  // the signed prefix
    std::vector<Bytes> signatures;
};

// Reads the layout; empty on success, otherwise the reason.
std::string Parse(std::string_view text, ParsedFile& parsed) {
    if (text.size() > MetadataSignature::MAX_FILE_BYTES) return "signature file too large";
    std::size_t at = 0;
    bool seenFile = false;
    bool seenVersion = false;
    bool seenRollback = false;
    std::size_t lineNo = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Each line needs its "\n", the last one included. Windows line ends do not pass either:
        // the "\r" spoils the first line's comparison and is a control character in a value.
        if (end == std::string_view::npos) return "signature file does not end with a line break";
        const std::string_view line = text.substr(at, end - at);
        const std::size_t lineStart = at;
        at = end + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != MetadataSignature::MAGIC) return "not a signature file";
            continue;
        }
        // Split at the first ": ", so a value may itself contain that pair.
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos) return "bad line " + std::to_string(lineNo);
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 2);
        if (!PlainValue(value)) return "bad value on line " + std::to_string(lineNo);
        if (key == SIGNATURE_KEY) {
            // The first signature line ends the statement: the signed prefix is everything before
            // it, including the preceding line break. It is kept as received and not rebuilt, so a
            // file with "rollback: no", which StatementText does not write, can still verify.
            if (parsed.signatures.empty()) parsed.statementText = text.substr(0, lineStart);
            auto sig = FromBase64(value);
            if (!sig || sig->size() != SIGNATURE_BYTES) return "bad signature on line " + std::to_string(lineNo);
            parsed.signatures.push_back(std::move(*sig));
            continue;
        }
        // The statement comes whole before the signatures, each member once.
        if (!parsed.signatures.empty()) return "statement line after a signature";
        // A repeated member fails its seen test and falls through to the refusal at the end, so a
        // later line cannot override an earlier one.
        if (key == "file" && !seenFile) {
            parsed.statement.file = value;
            seenFile = true;
        } else if (key == "res-version" && !seenVersion) {
            parsed.statement.resVersion = value;
            seenVersion = true;
        } else if (key == "rollback" && !seenRollback && (value == "yes" || value == "no")) {
            parsed.statement.rollback = value == "yes";
            seenRollback = true;
        } else {
            return "unknown or repeated member \"" + std::string(key) + "\"";
        }
    }
    if (lineNo == 0) return "empty signature file";
    if (!seenFile || !seenVersion) return "statement lacks file or res-version";
    if (parsed.signatures.empty()) return "no signature";
    return {};
}

}  // namespace

std::optional<MetadataSignature::PublicKey> MetadataSignature::ParsePublicKey(std::string_view text) {
    auto bytes = FromBase64(text);
    if (!bytes || bytes->size() != PublicKey{}.size()) return std::nullopt;
    PublicKey key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

std::string MetadataSignature::FormatPublicKey(const PublicKey& key) { return Base64(key); }

std::string MetadataSignature::Verify(std::span<const std::uint8_t> data, std::string_view signatureFile,
                                      std::span<const PublicKey> keys, Statement& statement) {
    ParsedFile parsed;
    if (std::string why = Parse(signatureFile, parsed); !why.empty()) return why;
    const Bytes message = Message(parsed.statementText, data);
    // One matching pair is enough, and signatures by unknown keys are passed over, so a file
    // signed with an old and a new key serves holders of either. With no keys the loop finds
    // nothing and the check fails. The caller's statement is written only on a match.
    for (const Bytes& signature : parsed.signatures) {
        for (const PublicKey& key : keys) {
            if (VerifyOne(key, signature, message)) {
                statement = parsed.statement;
                return {};
            }
        }
    }
    return "no signature verifies with a trusted key";
}

bool MetadataSignature::Sign(std::span<const std::uint8_t> data, const Statement& statement,
                             const std::vector<std::string>& privateKeysPem, std::string& signatureFile,
                             std::string& error) {
    // The same test Parse applies, made before signing, so that Sign does not produce a statement
    // Verify would refuse.
    if (!PlainValue(statement.file) || !PlainValue(statement.resVersion)) {
        error = "the file name and the resource version must be plain one-line texts";
        return false;
    }
    if (privateKeysPem.empty()) {
        error = "no signing key";
        return false;
    }
    const std::string head = StatementText(statement);
    const Bytes message = Message(head, data);
    std::string out = head;
    // Every key signs the same message, which leaves out the signature lines, so their number and
    // order do not affect each other. One bad key fails the whole call, and the caller's
    // signatureFile stays untouched.
    for (const std::string& pem : privateKeysPem) {
        Pkey key = ReadPrivateKey(pem);
        MdCtx ctx(EVP_MD_CTX_new());
        if (!key || !ctx) {
            error = "not an Ed25519 private key in PEM form";
            return false;
        }
        Bytes signature(SIGNATURE_BYTES);
        std::size_t len = signature.size();
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
            EVP_DigestSign(ctx.get(), signature.data(), &len, message.data(), message.size()) != 1 ||
            len != SIGNATURE_BYTES) {
            error = "signing failed";
            return false;
        }
        out += std::string(SIGNATURE_KEY) + ": " + Base64(signature) + "\n";
    }
    signatureFile = std::move(out);
    return true;
}

bool MetadataSignature::GenerateKeyPair(std::string& privateKeyPem, std::string& publicKeyText, std::string& error) {
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        error = "key generation failed";
        return false;
    }
    // Ownership is taken at once, so the error return below frees the key.
    Pkey key(raw);
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    PublicKey publicKey;
    if (!bio || PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        !RawPublicKey(key.get(), publicKey)) {
        error = "cannot write the key";
        return false;
    }
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied out before the BIO is
    // freed on return.
    const long len = BIO_get_mem_data(bio.get(), &data);
    privateKeyPem.assign(data, static_cast<std::size_t>(len));
    publicKeyText = FormatPublicKey(publicKey);
    return true;
}

bool MetadataSignature::PublicKeyOf(std::string_view privateKeyPem, std::string& publicKeyText, std::string& error) {
    Pkey key = ReadPrivateKey(privateKeyPem);
    PublicKey publicKey;
    if (!key || !RawPublicKey(key.get(), publicKey)) {
        error = "not an Ed25519 private key in PEM form";
        return false;
    }
    publicKeyText = FormatPublicKey(publicKey);
    return true;
}
