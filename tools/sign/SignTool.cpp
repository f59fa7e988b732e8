/*
 * Creates signing keys and writes signature files beside the files they sign, leaving the
 * cryptography to MetadataSignature and the writing to engine::AtomicFile. RunSign passes through
 * SignFile to SignBytes: the content and the key files are read into memory, signed as one
 * statement, and the resulting text is stored. RunKeygen follows the same pattern through Keygen.
 * Nothing is kept between calls; a failure travels up as false with its text in `error`, and the
 * two Run functions turn it into exit code 1.
 */
#include "tools/sign/SignTool.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/runtime/AtomicFile.h"
#include "update/MetadataSignature.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr std::uintmax_t MAX_KEY_FILE_BYTES = 64 * 1024;
constexpr std::uintmax_t MAX_SIGNED_FILE_BYTES = 1024ull * 1024 * 1024;

bool ReadWhole(const std::string& path, std::uintmax_t limit, std::string& out, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    // The size is checked before anything is read, so a wrong path to a huge file costs no memory.
    // A file of exactly `limit` bytes is accepted.
    if (size > limit) {
        error = path + " is too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    // The iterators read the stream's buffer directly and leave its state flags alone, so this
    // catches a file that could not be opened.
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    return engine::AtomicFile::Write(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                     error);
}

}  // namespace

bool SignTool::Keygen(const std::string& keyFile, std::string& publicKey, std::string& error) {
    std::error_code ec;
    if (fs::exists(keyFile, ec)) {
        error = keyFile + " exists; a key is never overwritten";
        return false;
    }
    std::string pem;
    if (!MetadataSignature::GenerateKeyPair(pem, publicKey, error)) return false;
    // The private key is readable by its owner only, from its first byte on.
    const mode_t old = ::umask(077);
    // The mask belongs to the whole process, so it is changed for this one write and put back
    // whether or not the write succeeds.
    const bool written = WriteText(keyFile, pem, error);
    ::umask(old);
    // Written after the mask is restored, so the public half gets ordinary permissions, and not at
    // all when the private key could not be stored.
    return written && WriteText(keyFile + ".pub", publicKey + "\n", error);
}

bool SignTool::SignBytes(const std::vector<std::uint8_t>& data, const std::string& name, const std::string& resVersion,
                         bool rollback, const std::vector<std::string>& keyFiles, std::string& signatureFile,
                         std::string& error) {
    std::vector<std::string> pems;
    for (const std::string& keyFile : keyFiles) {
        if (!ReadWhole(keyFile, MAX_KEY_FILE_BYTES, pems.emplace_back(), error)) return false;
    }
    MetadataSignature::Statement statement{name, resVersion, rollback};
    if (!MetadataSignature::Sign(data, statement, pems, signatureFile, error)) {
        // Without key files there is no front() to name, so the message then stays bare.
        error = (keyFiles.empty() ? std::string() : keyFiles.front() + ": ") + error;
        return false;
    }
    return true;
}

bool SignTool::SignFile(const SignOptions& o, std::string& error) {
    std::string bytes;
    if (!ReadWhole(o.file, MAX_SIGNED_FILE_BYTES, bytes, error)) return false;
    // With no name given, "out/list.txt" is signed as "list.txt": the folder is not part of the
    // published name.
    const std::string name = o.name.empty() ? fs::path(o.file).filename().string() : o.name;
    std::string signatureFile;
    return SignBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name, o.resVersion, o.rollback, o.keyFiles,
                     signatureFile, error) &&
           WriteText(o.file + std::string(MetadataSignature::FILE_SUFFIX), signatureFile, error);
}

int RunKeygen(const std::string& keyFile) {
    std::string publicKey;
    std::string error;
    if (!SignTool::Keygen(keyFile, publicKey, error)) {
        std::fprintf(stderr, "keygen: %s\n", error.c_str());
        return 1;
    }
    // The key goes alone to standard output, so a script can capture it; the explanation goes to
    // standard error.
    std::printf("%s\n", publicKey.c_str());
    std::fprintf(stderr, "keygen: private key in %s, public key (for app.json \"update\".\"publicKeys\") in %s.pub\n",
                 keyFile.c_str(), keyFile.c_str());
    return 0;
}

int RunSign(const SignOptions& options) {
    std::string error;
    if (!SignTool::SignFile(options, error)) {
        std::fprintf(stderr, "sign: %s\n", error.c_str());
        return 1;
    }
    std::printf("sign: %s%s\n", options.file.c_str(), std::string(MetadataSignature::FILE_SUFFIX).c_str());
    return 0;
}

}  // namespace tools
