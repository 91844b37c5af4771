#include "config_text/ini_text.h"

#include <limits>
#include <string_view>

#include "module/text_conversion.h"

namespace vtx {
namespace {

constexpr std::uint16_t kByteOrderMark = 0xFEFF;
constexpr std::uint16_t kSwappedByteOrderMark = 0xFFFE;
constexpr std::uint8_t kUtf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::size_t kMaxUtf8Piece = static_cast<std::size_t>(std::numeric_limits<int>::max());

std::u16string Utf16(std::span<const std::uint8_t> units, bool big_endian) {
  std::u16string text(units.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t first = units[2 * i];
    const std::uint8_t second = units[2 * i + 1];
    text[i] = static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  }
  return text;
}

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Where a piece of at most `limit` bytes may end: before an ASCII byte, which never belongs to
// another character and ends any unfinished one; failing that, before a byte that cannot
// continue a character; failing that (only stray continuation bytes, each one replacement
// character), anywhere.
std::size_t PieceEnd(std::span<const std::uint8_t> bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  for (std::size_t end = limit; end > 0; --end)
    if (bytes[end] < 0x80) return end;
  for (std::size_t end = limit; end > 0; --end)
    if (!IsContinuation(bytes[end])) return end;
  return limit;
}

std::u16string Utf8(std::span<const std::uint8_t> bytes, std::size_t max_piece) {
  const auto as_text = [](std::span<const std::uint8_t> piece) {
    return std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size());
  };
  if (bytes.size() <= max_piece) return to_wide(as_text(bytes));
  std::u16string text;
  while (!bytes.empty()) {
    const std::size_t end = PieceEnd(bytes, max_piece);
    text += to_wide(as_text(bytes.first(end)));
    bytes = bytes.subspan(end);
  }
  return text;
}

}  // namespace

std::u16string DecodeIniText(std::span<const std::uint8_t> bytes) {
  const std::uint16_t first_unit = bytes.size() >= 2 ? static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)) : 0;
  if (first_unit == kByteOrderMark) return Utf16(bytes.subspan(2), false);
  if (first_unit == kSwappedByteOrderMark) return Utf16(bytes.subspan(2), true);
  if (bytes.size() >= 3 && bytes[0] == kUtf8ByteOrderMark[0] && bytes[1] == kUtf8ByteOrderMark[1] &&
      bytes[2] == kUtf8ByteOrderMark[2])
    bytes = bytes.subspan(3);
  return Utf8(bytes, kMaxUtf8Piece);
}

namespace detail {

std::u16string DecodeUtf8InPieces(std::span<const std::uint8_t> bytes, std::size_t max_piece) {
  return Utf8(bytes, max_piece < 4 ? 4 : max_piece);
}

}  // namespace detail
}  // namespace vtx
