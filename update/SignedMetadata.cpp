/*
 * Decides whether downloaded metadata may be used, returning a refusal reason as text, with an
 * empty string meaning accepted. Check runs its tests from signature to file name to version, and
 * the first failure ends it. The two static version predicates split one comparison on the
 * rollback flag, so they are never both true for the same arguments.
 */
#include "update/SignedMetadata.h"

#include "update/BuildUtils.h"

std::string SignedMetadata::SignatureUrl(std::string_view url) {
    // Cuts at the first "?" or "#": "a/list.bytes?v=1" becomes "a/list.bytes.sig?v=1".
    const std::size_t query = url.find_first_of("?#");
    std::string out(url.substr(0, query));
    out += MetadataSignature::FILE_SUFFIX;
    if (query != std::string_view::npos) out += url.substr(query);
    return out;
}

std::string SignedMetadata::PublishedName(std::string_view url) {
    // The query goes first, since a "/" inside it would otherwise be taken for the last path
    // separator.
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string SignedMetadata::Check(std::span<const std::uint8_t> data, std::string_view signatureFile,
                                  std::string_view expectedFile, std::string_view expectedVersion,
                                  MetadataSignature::Statement& statement) const {
    // Without required signatures `statement` stays as the caller passed it.
    if (!Required()) return {};
    std::string why = MetadataSignature::Verify(data, signatureFile, options_.publicKeys, statement);
    if (!why.empty()) return why;
    if (statement.file != expectedFile) return "the signature is for \"" + statement.file + "\"";
    if (!expectedVersion.empty() && statement.resVersion != expectedVersion) {
        return "the signature is for resource version " + statement.resVersion + ", not " +
               std::string(expectedVersion);
    }
    return {};
}

bool SignedMetadata::IsRefusedDowngrade(const std::string& installed, const std::string& server, bool rollback) {
    return !rollback && BuildUtils::CheckIsNewVersion(server, installed);
}

bool SignedMetadata::IsRollback(const std::string& installed, const std::string& server, bool rollback) {
    return rollback && BuildUtils::CheckIsNewVersion(server, installed);
}
