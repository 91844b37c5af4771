#include "install_state/guid_text.h"

#include <array>
#include <cstddef>

#include "platform/portable/hex_digits.h"
#include "random/random_generator.h"

namespace vtx::provo {
namespace {

constexpr std::uint16_t kVersionMask = 0x0FFF;
constexpr std::uint16_t kVersion4 = 0x4000;
constexpr std::uint8_t kVariantMask = 0x3F;
constexpr std::uint8_t kVariantRfc4122 = 0x80;

void AppendHex(std::u16string& text, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    text += static_cast<char16_t>(platform::portable::kLowerHexDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::u16string guid_text_from_draws(std::uint64_t first, std::uint64_t second) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(first >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(second >> (8 * i));
  }
  const std::uint32_t data1 = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                              static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  const auto data2 = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
  auto data3 = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
  data3 = static_cast<std::uint16_t>((data3 & kVersionMask) | kVersion4);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & kVariantMask) | kVariantRfc4122);

  std::u16string text;
  text.reserve(36);
  AppendHex(text, data1, 8);
  text += u'-';
  AppendHex(text, data2, 4);
  text += u'-';
  AppendHex(text, data3, 4);
  text += u'-';
  AppendHex(text, bytes[8], 2);
  AppendHex(text, bytes[9], 2);
  text += u'-';
  for (std::size_t i = 10; i < bytes.size(); ++i) AppendHex(text, bytes[i], 2);
  return text;
}

std::u16string make_random_guid_text() {
  const std::uint64_t first = random::NextRandom64();
  const std::uint64_t second = random::NextRandom64();
  return guid_text_from_draws(first, second);
}

}  // namespace vtx::provo
