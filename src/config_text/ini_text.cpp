#include "config_text/ini_text.h"

#include <cstddef>
#include <iterator>
#include <limits>

#include "platform/text_codec.h"

namespace vtx {
namespace {

constexpr std::uint16_t kByteOrderMark = 0xFEFF;
constexpr std::uint16_t kSwappedByteOrderMark = 0xFFFE;
constexpr std::uint8_t kUtf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::size_t kUtf16UnitBytes = 2;
constexpr std::uint8_t kLineFeed = 0x0A;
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

// The bytes of the form a byte leads: 2 to 4, or 1 for a byte that leads none.
std::size_t FormLength(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Whether a lead allows this continuation byte second: E0 and F0 refuse overlong forms, ED the
// surrogates, F4 values above U+10FFFF.
bool AllowsSecond(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0;
    case 0xED: return second <= 0x9F;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second <= 0x8F;
    default: return true;
  }
}

// The bytes the system's conversion takes as one unit of its answer (a character or one U+FFFD)
// at the start of `bytes`. A form ends before the first byte that cannot continue it, and after a
// second byte its lead refuses. Where `bytes` ends, `at_text_end` tells what follows: the end of
// the conversion's input, where a form cut short takes everything left, whatever those bytes are;
// or an ASCII byte, which continues nothing, so the form ends there like before any other byte
// that cannot continue it.
std::size_t SequenceLength(std::span<const std::uint8_t> bytes, bool at_text_end) {
  const std::size_t form = FormLength(bytes[0]);
  if (form == 1) return 1;
  if (bytes.size() < form && at_text_end) return bytes.size();
  const std::size_t present = bytes.size() < form ? bytes.size() : form;
  if (present < 2 || !IsContinuation(bytes[1])) return 1;
  if (!AllowsSecond(bytes[0], bytes[1])) return 2;
  for (std::size_t i = 2; i < present; ++i)
    if (!IsContinuation(bytes[i])) return i;
  return present;
}

// A piece of a run for the system's conversion: it ends where a sequence of the whole text ends.
// From `tail` on, the sequences of the piece go to the conversion one at a time.
struct Piece {
  std::size_t end;
  std::size_t tail;
};

// The piece of at most `limit` bytes (at least 4) at the start of `bytes`, the rest of a run
// without ASCII, where a sequence starts; `at_text_end` tells whether the run ends the text or an
// ASCII byte follows it. Ending a piece between two sequences is not enough: the conversion takes
// a form that the end of its input cuts short as one U+FFFD of everything left, where the whole
// text may hold several (a lead of three bytes, then a byte that cannot continue it, "E7 FF", is
// two; so is "F4 C3 A7" before an ASCII byte: U+FFFD and U+00E7). That happens only to a lead
// among the last three bytes whose form runs past the end, at the end of a piece and at the end
// of a run that ASCII follows; when another sequence follows that lead, the piece's answer ends
// in that one U+FFFD, and the sequences from that lead on are converted one at a time instead
// (each alone is what the text makes of it).
Piece NextPiece(std::span<const std::uint8_t> bytes, std::size_t limit, bool at_text_end) {
  const bool last = bytes.size() <= limit;
  if (last) {
    // The run's end cuts nothing short that matters when it ends the text, or when no lead among
    // its last three bytes has a form longer than what is left (most runs: whole characters).
    if (at_text_end) return {bytes.size(), bytes.size()};
    const std::size_t size = bytes.size();
    bool cut = false;
    for (std::size_t k = size > 3 ? size - 3 : 0; k < size && !cut; ++k) cut = k + FormLength(bytes[k]) > size;
    if (!cut) return {size, size};
  }
  const std::size_t bound = last ? bytes.size() : limit;
  // A sequence starts at a byte that cannot continue one, and at a byte after three that can
  // only continue (no form is longer than four); the run's own end cuts nothing this far back.
  // The walk from there to the bound passes every sequence of the piece's last three bytes.
  const std::size_t near = bound > 6 ? bound - 6 : 0;
  std::size_t walk = near;
  while (walk > 0 && near - walk < 3 && IsContinuation(bytes[walk])) --walk;
  if (walk > 0 && IsContinuation(bytes[walk])) walk = near;
  const std::size_t from = walk;
  std::size_t end = from;
  while (end < bytes.size()) {
    const std::size_t length = SequenceLength(bytes.subspan(end), at_text_end);
    if (end + length > bound) break;
    end += length;
  }
  for (std::size_t start = from; start < end; start += SequenceLength(bytes.subspan(start), at_text_end)) {
    if (start + 3 < end || start + FormLength(bytes[start]) <= end) continue;
    // The first lead whose form the end cuts short: harmless when its sequence is the last.
    if (start + SequenceLength(bytes.subspan(start), at_text_end) < end) return {end, start};
    break;
  }
  return {end, end};
}

// Converts `bytes` (no ASCII among them; the text ends after them when `at_text_end`, an ASCII
// byte follows them otherwise) at `out`, in pieces of at most `max_piece` bytes; the units
// written, or -1 when the system cannot convert them.
std::ptrdiff_t ConvertRun(std::span<const std::uint8_t> bytes, bool at_text_end, char16_t* out, std::size_t max_piece) {
  // No UTF-8 form takes more UTF-16 units than it has bytes, so as many units as bytes suffice.
  auto convert = [&out](std::span<const std::uint8_t> piece) {
    return platform::Utf8ToWide(reinterpret_cast<const char*>(piece.data()), static_cast<int>(piece.size()), out,
                                static_cast<int>(piece.size()));
  };
  std::ptrdiff_t written = 0;
  while (!bytes.empty()) {
    const Piece piece = NextPiece(bytes, max_piece, at_text_end);
    int units = convert(bytes.first(piece.end));
    if (units <= 0) return -1;
    if (piece.tail < piece.end) --units;  // the one U+FFFD of the cut-short tail
    out += units;
    written += units;
    for (std::size_t start = piece.tail; start < piece.end;) {
      const std::size_t length = SequenceLength(bytes.subspan(start), at_text_end);
      units = convert(bytes.subspan(start, length));
      if (units <= 0) return -1;
      out += units;
      written += units;
      start += length;
    }
    bytes = bytes.subspan(piece.end);
  }
  return written;
}

// UTF-8 as to_wide converts it, through the same system conversion, but in runs: an ASCII byte
// never belongs to another character and ends any unfinished one, so ASCII runs widen unit by
// unit (most files hold nothing else) and only the runs between them go to the system, each
// converted as the whole text converts it (a form that the end of a run cuts short ends there,
// before the ASCII byte). That gives the result of the whole text at once but in one place: a
// sequence that the end of the text cuts short takes everything after its lead byte at once,
// ASCII included, while here it ends with its run. So "k=" followed by a lone E2 and the final
// line feed keeps that line feed, and the line (k = U+FFFD), where the whole text at once would
// lose the line. No line is lost that way. Undecodable text is empty.
std::u16string Utf8(std::span<const std::uint8_t> bytes, std::size_t max_piece) {
  std::u16string text(bytes.size(), u'\0');
  char16_t* out = text.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && bytes[i] < 0x80) *out++ = static_cast<char16_t>(bytes[i++]);
    const std::size_t run_start = i;
    while (i < bytes.size() && bytes[i] >= 0x80) ++i;
    if (i == run_start) continue;
    const std::ptrdiff_t units = ConvertRun(bytes.subspan(run_start, i - run_start), i == bytes.size(), out, max_piece);
    if (units < 0) return {};
    out += units;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace

IniEncoding IniTextEncoding(std::span<const std::uint8_t> bytes) {
  const std::uint16_t first_unit = bytes.size() >= 2 ? static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)) : 0;
  if (first_unit == kByteOrderMark) return IniEncoding::kUtf16LittleEndian;
  if (first_unit == kSwappedByteOrderMark) return IniEncoding::kUtf16BigEndian;
  return IniEncoding::kUtf8;
}

// The bytes of the text after its byte-order mark.
std::span<const std::uint8_t> TextBytes(std::span<const std::uint8_t> bytes, IniEncoding encoding) {
  if (encoding != IniEncoding::kUtf8) return bytes.subspan(kUtf16UnitBytes);
  if (bytes.size() >= std::size(kUtf8ByteOrderMark) && bytes[0] == kUtf8ByteOrderMark[0] &&
      bytes[1] == kUtf8ByteOrderMark[1] && bytes[2] == kUtf8ByteOrderMark[2])
    return bytes.subspan(std::size(kUtf8ByteOrderMark));
  return bytes;
}

std::u16string DecodeIniText(std::span<const std::uint8_t> bytes) {
  const IniEncoding encoding = IniTextEncoding(bytes);
  if (encoding != IniEncoding::kUtf8)
    return Utf16(TextBytes(bytes, encoding), encoding == IniEncoding::kUtf16BigEndian);
  return Utf8(TextBytes(bytes, encoding), kMaxUtf8Piece);
}

std::uint64_t IniBytesAfterLastLineFeed(std::span<const std::uint8_t> bytes) {
  const IniEncoding encoding = IniTextEncoding(bytes);
  const std::span<const std::uint8_t> text = TextBytes(bytes, encoding);
  if (encoding == IniEncoding::kUtf8) {
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] != kLineFeed) --start;
    return text.size() - start;
  }
  const std::size_t low = encoding == IniEncoding::kUtf16LittleEndian ? 0 : 1;
  const std::size_t units = text.size() / kUtf16UnitBytes;
  std::size_t after = 0;
  while (after < units) {
    const std::size_t at = (units - after - 1) * kUtf16UnitBytes;
    if (text[at + low] == kLineFeed && text[at + 1 - low] == 0) break;
    ++after;
  }
  return std::uint64_t{after} * kUtf16UnitBytes;
}

namespace detail {

std::u16string DecodeUtf8InPieces(std::span<const std::uint8_t> bytes, std::size_t max_piece) {
  return Utf8(bytes, max_piece < 4 ? 4 : max_piece);
}

}  // namespace detail
}  // namespace vtx
