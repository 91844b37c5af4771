#include "config_text/ini_text.h"

#include <cstddef>
#include <limits>

#include "platform/text_codec.h"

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

// Where a piece of at most `limit` bytes of a run without ASCII may end: before a byte that
// cannot continue a character; failing that (only stray continuation bytes, each one replacement
// character), anywhere.
std::size_t PieceEnd(std::span<const std::uint8_t> bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  for (std::size_t end = limit; end > 0; --end)
    if (!IsContinuation(bytes[end])) return end;
  return limit;
}

// Converts `bytes` (no ASCII among them) at `out`, in pieces of at most `max_piece` bytes; the
// units written, or -1 when the system cannot convert them.
std::ptrdiff_t ConvertRun(std::span<const std::uint8_t> bytes, char16_t* out, std::size_t max_piece) {
  std::ptrdiff_t written = 0;
  while (!bytes.empty()) {
    const std::size_t end = PieceEnd(bytes, max_piece);
    // No UTF-8 form takes more UTF-16 units than it has bytes, so `end` units always suffice.
    const int units = platform::Utf8ToWide(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(end),
                                           out + written, static_cast<int>(end));
    if (units <= 0) return -1;
    written += units;
    bytes = bytes.subspan(end);
  }
  return written;
}

// UTF-8 as to_wide converts it, through the same system conversion, but in runs: an ASCII byte
// never belongs to another character and ends any unfinished one, so ASCII runs widen unit by
// unit (most files hold nothing else) and only the runs between them go to the system, each on
// its own. That gives the result of the whole text at once but in one place: a sequence that the
// end of the text cuts short takes everything after its lead byte at once, ASCII included, while
// here it ends with its run. So "k=" followed by a lone E2 and the final line feed keeps that line
// feed, and the line (k = U+FFFD), where the whole text at once would lose the line. No line is
// lost that way. Undecodable text is empty.
std::u16string Utf8(std::span<const std::uint8_t> bytes, std::size_t max_piece) {
  std::u16string text(bytes.size(), u'\0');
  char16_t* out = text.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && bytes[i] < 0x80) *out++ = static_cast<char16_t>(bytes[i++]);
    const std::size_t run_start = i;
    while (i < bytes.size() && bytes[i] >= 0x80) ++i;
    if (i == run_start) continue;
    const std::ptrdiff_t units = ConvertRun(bytes.subspan(run_start, i - run_start), out, max_piece);
    if (units < 0) return {};
    out += units;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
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
