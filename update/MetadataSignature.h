#pragma once
// MetadataSignature: detached Ed25519 signatures over the update's metadata (the URL list, the
// resource version, the manifest bundle and the size list), published beside each file as
// "<name>.sig". A signature file is a short text: a statement (which file, which resource
// version, whether a lower version is a deliberate rollback) and one or more signatures over the
// statement's bytes followed by the file's exact bytes, so that a signature cannot be moved to
// another file or another version. Layout in docs/formats.md. OpenSSL 3 does the cryptography.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MetadataSignature {
public:
    static constexpr std::string_view FILE_SUFFIX = ".sig";
    static constexpr std::string_view MAGIC = "gameshell-signature 1";
    // A signature file larger than this is refused unread.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

    using PublicKey = std::array<std::uint8_t, 32>;

    // What the signer states about the file it signs.
    struct Statement {
        std::string file;        // the published name the signature belongs to
        std::string resVersion;  // the resource version the file belongs to
        bool rollback = false;   // a version lower than the installed one is meant
    };

    // A public key as app.json holds it: the base64 of its 32 raw bytes.
    static std::optional<PublicKey> ParsePublicKey(std::string_view text);
    static std::string FormatPublicKey(const PublicKey& key);

    // Checks `signatureFile` against `data`: the statement must be well formed and one of its
    // signatures must verify with one of `keys`. Empty on success (with `statement` filled),
    // otherwise the reason.
    static std::string Verify(std::span<const std::uint8_t> data, std::string_view signatureFile,
                              std::span<const PublicKey> keys, Statement& statement);

    // The signature file for `data`, signed with every PEM private key of `privateKeysPem`;
    // false with the reason in `error`.
    static bool Sign(std::span<const std::uint8_t> data, const Statement& statement,
                     const std::vector<std::string>& privateKeysPem, std::string& signatureFile, std::string& error);

    // A new key pair: the private key as PEM (PKCS#8) and the public key in app.json's form.
    static bool GenerateKeyPair(std::string& privateKeyPem, std::string& publicKeyText, std::string& error);
    // The public key (app.json's form) of a PEM private key.
    static bool PublicKeyOf(std::string_view privateKeyPem, std::string& publicKeyText, std::string& error);
};
