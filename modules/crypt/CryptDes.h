#pragma once
// Single DES in ECB mode with the module's two padding schemes. The key is 8 bytes (the binding
// checks it); libcrypto's DES does the block work.
#include <optional>
#include <string>
#include <string_view>

namespace modules::crypt {

enum class DesPadding { Iso7816_4 = 0, Pkcs7 = 1 };

// Always pads: a whole extra block when the text length is a multiple of 8.
std::string DesEncode(std::string_view key, std::string_view text, DesPadding padding);

// data: a non-zero multiple of 8 bytes (the binding checks it). Empty when the padding of the
// last block is not valid for the scheme.
std::optional<std::string> DesDecode(std::string_view key, std::string_view data, DesPadding padding);

}  // namespace modules::crypt
