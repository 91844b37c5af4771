#include "fingerprint/serial_text.h"

#include <algorithm>
#include <utility>

#include "platform/portable/hex_digits.h"

namespace vtx::fingerprint {
namespace {

// IDENTIFY words 10 to 19.
constexpr std::size_t kAtaSerialOffset = 20;
constexpr std::size_t kAtaSerialSize = 20;

bool IsWhiteSpace(unsigned char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }
bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// White space counts as the digit 0 in a serial given as hexadecimal text (serial_text.h).
int SerialHexDigit(unsigned char c) { return IsWhiteSpace(c) ? 0 : platform::portable::HexDigit(c); }

bool DecodeHex(std::string_view source, std::string& result) {
  result.clear();
  int high = -1;
  for (const char character : source) {
    const int digit = SerialHexDigit(static_cast<unsigned char>(character));
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
      continue;
    }
    const auto byte = static_cast<unsigned char>(high << 4 | digit);
    high = -1;
    if (byte != 0 && !IsPrintable(byte)) return false;
    result.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

void TrimWhiteSpace(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsWhiteSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  text.erase(end);
  std::size_t begin = 0;
  while (begin < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  text.erase(0, begin);
}

void DecodeSerialText(std::string_view source, bool swap, std::string& out) {
  std::string result;
  if (!DecodeHex(source, result)) {
    const bool printable =
        std::all_of(source.begin(), source.end(), [](char c) { return IsPrintable(static_cast<unsigned char>(c)); });
    result = printable ? std::string(source) : std::string();
  }
  if (swap && !result.empty()) {
    // The pairs include the terminator: an odd last character moves behind it.
    if (result.size() % 2 != 0) result.push_back('\0');
    for (std::size_t i = 0; i + 1 < result.size(); i += 2) std::swap(result[i], result[i + 1]);
  }
  result.erase(std::min(result.find('\0'), result.size()));
  TrimWhiteSpace(result);
  out = std::move(result);
}

void ExtractAtaSerial(std::span<const std::uint8_t> identify, std::string& out) {
  std::string serial;
  if (identify.size() >= kAtaSerialOffset + kAtaSerialSize) {
    char field[kAtaSerialSize];
    for (std::size_t i = 0; i < kAtaSerialSize; i += 2) {
      field[i] = static_cast<char>(identify[kAtaSerialOffset + i + 1]);
      field[i + 1] = static_cast<char>(identify[kAtaSerialOffset + i]);
    }
    serial.assign(field, std::find(field, field + kAtaSerialSize, '\0'));
    TrimWhiteSpace(serial);
  }
  out = std::move(serial);
}

}  // namespace vtx::fingerprint
