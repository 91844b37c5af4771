#include "platform/emulated/format/identify_text.h"

#include <string_view>
#include <utility>

#include "platform/portable/hex_digits.h"

namespace vtx::platform::emulated::format {
namespace {

constexpr std::size_t kWords = kIdentifyBlockSize / 2;
constexpr std::size_t kDigitsPerWord = 4;
// Word 255: the checksum in its high byte, the signature that says the checksum is valid in its
// low byte.
constexpr std::size_t kIntegrityWord = 255;
constexpr std::uint8_t kIntegritySignature = 0xA5;

using portable::HexDigit;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A word of the text for a message: printable ASCII as it is, anything else as \xNN, cut after
// 16 characters.
std::string Shown(std::string_view word) {
  static constexpr auto& kHex = portable::kLowerHexDigits;
  std::string shown;
  for (std::size_t i = 0; i < word.size() && i < 16; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    }
  }
  if (word.size() > 16) shown += "...";
  return shown;
}

}  // namespace

std::optional<IdentifyBlock> ParseIdentifyText(std::span<const std::uint8_t> bytes, IdentifyTextError& error) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  IdentifyBlock block{};
  std::size_t words = 0;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.back() == ':') continue;
    while (!line.empty()) {
      std::size_t length = 0;
      while (length < line.size() && !IsBlank(line[length])) ++length;
      const std::string_view word = line.substr(0, length);
      line.remove_prefix(length);
      while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
      unsigned value = 0;
      bool hexadecimal = word.size() == kDigitsPerWord;
      for (const char c : word) {
        const int digit = HexDigit(c);
        hexadecimal = hexadecimal && digit >= 0;
        value = value << 4 | static_cast<unsigned>(digit < 0 ? 0 : digit);
      }
      if (!hexadecimal) {
        std::string reason = "\"";
        reason += Shown(word);
        reason += "\" is no word of four hexadecimal digits";
        error = {line_number, std::move(reason)};
        return std::nullopt;
      }
      if (words == kWords) {
        error = {line_number, "more than 256 words: an IDENTIFY block has 256"};
        return std::nullopt;
      }
      block[2 * words] = static_cast<std::uint8_t>(value & 0xFF);
      block[2 * words + 1] = static_cast<std::uint8_t>(value >> 8);
      ++words;
    }
  }
  if (words != kWords) {
    error = {0, "an IDENTIFY block has 256 words, this text " + std::to_string(words)};
    return std::nullopt;
  }
  return block;
}

bool IdentifyBlockLooksByteSwapped(std::span<const std::uint8_t, kIdentifyBlockSize> block) {
  return block[2 * kIntegrityWord] != kIntegritySignature && block[2 * kIntegrityWord + 1] == kIntegritySignature;
}

}  // namespace vtx::platform::emulated::format
