#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vtx::fingerprint {

// Upper-case hexadecimal digits, byte 0 first, high nibble first: the fingerprint as the hits
// carry it, and the identity bytes as the support tool shows them.
std::string HexText(std::span<const std::uint8_t> bytes);

}  // namespace vtx::fingerprint
