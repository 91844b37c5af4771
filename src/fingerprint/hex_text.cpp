#include "fingerprint/hex_text.h"

#include "platform/portable/hex_digits.h"

namespace vtx::fingerprint {

std::string HexText(std::span<const std::uint8_t> bytes) {
  static constexpr auto& kDigits = platform::portable::kUpperHexDigits;
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

}  // namespace vtx::fingerprint
