#include "config_text/ini_text.h"

#include <cstddef>
#include <cstring>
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

constexpr char16_t kReplacement = 0xFFFD;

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

// The sequence at the start of `bytes` (not empty, no ASCII first): a whole form, or else its
// maximal subpart, the longest start of a form that is there (at least the first byte), which
// is one U+FFFD. The byte that ends a subpart, and the end of `bytes`, cut nothing after them.
struct Sequence {
  std::size_t length;
  bool well_formed;
};

Sequence NextSequence(std::span<const std::uint8_t> bytes) {
  const std::size_t form = FormLength(bytes[0]);
  if (form == 1) return {1, false};
  for (std::size_t i = 1; i < form; ++i) {
    if (i == bytes.size() || !IsContinuation(bytes[i]) || (i == 1 && !AllowsSecond(bytes[0], bytes[1])))
      return {i, false};
  }
  return {form, true};
}

// Converts `bytes` (a run without ASCII) at `out`: the well-formed stretches through the
// system's conversion, in pieces of at most `max_piece` bytes (at least 4) that end between two
// forms, and one U+FFFD for each ill-formed sequence. The ill-formed ones are not left to the
// system, so that the answer is the same on every system: Wine, for one, takes a form that the
// end of its input cuts short together with all that follows, and a second byte its lead refuses
// together with the lead. The units written, or -1 when the system cannot convert a stretch.
std::ptrdiff_t ConvertRun(std::span<const std::uint8_t> bytes, char16_t*& out, std::size_t max_piece) {
  char16_t* const start = out;
  std::size_t stretch = 0;  // where the well-formed bytes not yet converted start
  // No UTF-8 form takes more UTF-16 units than it has bytes, so as many units as bytes suffice.
  const auto convert_up_to = [&](std::size_t end) {
    if (end == stretch) return true;
    const int units = platform::Utf8ToWide(reinterpret_cast<const char*>(bytes.data() + stretch),
                                           static_cast<int>(end - stretch), out, static_cast<int>(end - stretch));
    if (units <= 0) return false;
    out += units;
    stretch = end;
    return true;
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Sequence sequence = NextSequence(bytes.subspan(at));
    if (!sequence.well_formed) {
      if (!convert_up_to(at)) return -1;
      *out++ = kReplacement;
      at += sequence.length;
      stretch = at;
      continue;
    }
    if (at + sequence.length - stretch > max_piece && !convert_up_to(at)) return -1;
    at += sequence.length;
  }
  if (!convert_up_to(at)) return -1;
  return out - start;
}

// Where the run of ASCII bytes from `at` on ends: looked for a word of bytes at a time, so that the
// widening loop after it knows its length (and the compiler can widen many bytes at once).
std::size_t AsciiRunEnd(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
  constexpr std::size_t kHighBits = ~std::size_t{0} / 0xFF * 0x80;
  for (std::size_t word; at + sizeof word <= bytes.size(); at += sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && bytes[at] < 0x80) ++at;
  return at;
}

// UTF-8 as to_wide converts it, in runs: an ASCII byte never belongs to another character and
// ends any unfinished one, so ASCII runs widen unit by unit (most files hold nothing else) and
// only the runs between them are converted. Each ill-formed sequence is one U+FFFD and the bytes
// after it are read as themselves, at the end of the text too: "k=" followed by a lone E2 and the
// final line feed is the line k = U+FFFD, with its line feed. Undecodable text is empty.
std::u16string Utf8(std::span<const std::uint8_t> bytes, std::size_t max_piece) {
  std::u16string text(bytes.size(), u'\0');
  char16_t* out = text.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t ascii_end = AsciiRunEnd(bytes, i);
    for (std::size_t at = i; at < ascii_end; ++at) *out++ = static_cast<char16_t>(bytes[at]);
    i = ascii_end;
    const std::size_t run_start = i;
    while (i < bytes.size() && bytes[i] >= 0x80) ++i;
    if (i == run_start) continue;
    if (ConvertRun(bytes.subspan(run_start, i - run_start), out, max_piece) < 0) return {};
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
