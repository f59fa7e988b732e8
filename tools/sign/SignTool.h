#pragma once
// SignTool: the signing side of signed update metadata.
//   gameshell keygen KEY_FILE      a new Ed25519 key pair: the private key (PEM, mode 0600) in
//                                  KEY_FILE, the public key for app.json's "update"."publicKeys"
//                                  in KEY_FILE.pub and on standard output.
//   gameshell sign FILE --key KEY_FILE --res-version X.Y.Z [--name NAME] [--rollback]
//                                  writes FILE.sig (the URL list of a channel, or any file the
//                                  pack tool did not sign); NAME is the published name (default:
//                                  FILE's own name).
// Signature files: docs/formats.md.
#include <string>
#include <vector>

namespace tools {

struct SignOptions {
    std::string file;
    std::vector<std::string> keyFiles;
    std::string resVersion;
    std::string name;  // empty: the file's own name
    bool rollback = false;
};

class SignTool {
public:
    // Writes the key pair; false with the reason in `error`.
    static bool Keygen(const std::string& keyFile, std::string& publicKey, std::string& error);
    // Signs `data` as published name `name` with every key file; the signature file's text.
    static bool SignBytes(const std::vector<std::uint8_t>& data, const std::string& name, const std::string& resVersion,
                          bool rollback, const std::vector<std::string>& keyFiles, std::string& signatureFile,
                          std::string& error);
    // Writes options.file + ".sig".
    static bool SignFile(const SignOptions& options, std::string& error);
};

int RunKeygen(const std::string& keyFile);
int RunSign(const SignOptions& options);

}  // namespace tools
