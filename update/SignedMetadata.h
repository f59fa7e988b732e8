#pragma once
// SignedMetadata: what the updater checks when app.json lists update keys (UpdateOptions): the
// signature file published beside a piece of metadata must verify over its exact bytes with one
// of the keys, name that piece, and (for the manifest and the size list) name the resource
// version the signed URL list or version file announced; and a signed resource version lower
// than the installed one is only taken when its signer says it is a deliberate rollback.
// Without keys every check passes, so an app without a key updates exactly as before.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "update/MetadataSignature.h"
#include "update/UpdateOptions.h"

class SignedMetadata {
public:
    SignedMetadata() = default;
    explicit SignedMetadata(UpdateOptions options) : options_(std::move(options)) {}

    bool Required() const { return options_.signatureRequired; }

    // The address of the signature beside `url`: ".sig" after the path, before any query.
    static std::string SignatureUrl(std::string_view url);
    // The published name of `url`: its last path component, without the query.
    static std::string PublishedName(std::string_view url);

    // Empty when `data` may be used, otherwise the reason for refusing it. `expectedVersion`
    // empty takes any version (the URL list states its own). Fills `statement`.
    std::string Check(std::span<const std::uint8_t> data, std::string_view signatureFile, std::string_view expectedFile,
                      std::string_view expectedVersion, MetadataSignature::Statement& statement) const;

    // A signed server version lower than the installed one, not stated as a rollback.
    static bool IsRefusedDowngrade(const std::string& installed, const std::string& server, bool rollback);
    // A signed server version lower than the installed one that its signer rolls back to.
    static bool IsRollback(const std::string& installed, const std::string& server, bool rollback);

private:
    UpdateOptions options_;
};
