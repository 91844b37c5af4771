#include "translation/query_string.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/portable/hex_digits.h"

// On x86, 64-bit and 32-bit alike, the vector code is compiled for its extension alone (target
// attributes) and chosen at run time by the processor's answer: the rest of the 32-bit build
// stays at its baseline without SSE, so processors of the XP era without the extension take
// the portable loop.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VTX_QUERY_STRING_SHUFFLES 1
#include <immintrin.h>
#else
#define VTX_QUERY_STRING_SHUFFLES 0
#endif

namespace vtx::event_manager::google_analytics {
namespace {

// The bytes that pass unescaped are the classic locale's letters and digits and the other
// unreserved characters of RFC 3986; the process locale has no say.
constexpr bool Escapes(unsigned char c) {
  const bool passes = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
  return !passes;
}

struct ByteTable {
  bool escapes[256];
};
constexpr ByteTable kByteTable = [] {
  ByteTable table{};
  for (int c = 0; c < 256; ++c) table.escapes[c] = Escapes(static_cast<unsigned char>(c));
  return table;
}();

constexpr auto& kHexDigits = platform::portable::kUpperHexDigits;

// Each byte's encoded form, first byte lowest, and its size.
struct ByteForms {
  std::uint32_t form[256];
  unsigned char size[256];
};
constexpr ByteForms kByteForms = [] {
  ByteForms forms{};
  for (unsigned c = 0; c < 256; ++c) {
    if (kByteTable.escapes[c]) {
      forms.form[c] = '%' | (std::uint32_t{static_cast<unsigned char>(kHexDigits[c >> 4])} << 8) |
                      (std::uint32_t{static_cast<unsigned char>(kHexDigits[c & 0x0F])} << 16);
      forms.size[c] = 3;
    } else {
      forms.form[c] = c;
      forms.size[c] = 1;
    }
  }
  return forms;
}();

// An escaped byte takes three.
constexpr std::size_t kMaxEscapedSize = 3;

// Bytes are classified sixteen at a time and written eight at a time, as two halves.
using Half = std::uint64_t;
constexpr std::size_t kHalfBytes = sizeof(Half);
constexpr std::size_t kBlockBytes = 2 * kHalfBytes;

static_assert(std::endian::native == std::endian::little, "a half's lowest byte is taken as the text's first");

// Halves and shuffled groups are stored whole, whatever part of them counts, so the buffer has
// sixteen bytes more than the text can need: a group of four bytes is stored as sixteen where its
// worst case is twelve, and the last group of a block starts at most twelve bytes before the
// block's worst-case end.
constexpr std::size_t kStoreSlack = 16;

// Hits up to this size are encoded on the stack and copied out at their size: the worst-case
// room of a typical hit is beyond the sizes the allocator serves from its quick lists, and
// zero-filling it cost more than the copy does.
constexpr std::size_t kStackRoom = 3072;

Half LoadHalf(const unsigned char* in) {
  Half half;
  std::memcpy(&half, in, kHalfBytes);
  return half;
}

void StoreHalf(char* out, Half half) { std::memcpy(out, &half, kHalfBytes); }

// Bit i is set when byte i of the sixteen (those of `low`, then those of `high`) escapes.
unsigned EscapingBytes(Half low, Half high) {
#if defined(__SSE2__)
  using Lanes = unsigned char __attribute__((vector_size(16)));
  using SignedLanes = char __attribute__((vector_size(16)));
  using Halves = Half __attribute__((vector_size(16)));
  const Halves halves = {low, high};
  Lanes bytes;
  std::memcpy(&bytes, &halves, sizeof bytes);
  // Setting 0x20 takes the upper-case letters onto the lower-case ones and nothing else there.
  const Lanes folded = bytes | 0x20;
  // Differences of unsigned bytes: one comparison per range.
  const auto passes =
      ((folded - 'a') < 26) | ((bytes - '0') < 10) | ((bytes - '-') < 2) | (bytes == '_') | (bytes == '~');
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(std::bit_cast<SignedLanes>(~passes)));
#else
  unsigned escaping = 0;
  for (std::size_t i = 0; i < kHalfBytes; ++i) {
    escaping |= unsigned{kByteTable.escapes[(low >> (8 * i)) & 0xFF]} << i;
    escaping |= unsigned{kByteTable.escapes[(high >> (8 * i)) & 0xFF]} << (kHalfBytes + i);
  }
  return escaping;
#endif
}

char* EncodeByte(unsigned char byte, char* out) {
  if (!kByteTable.escapes[byte]) {
    *out = static_cast<char>(byte);
    return out + 1;
  }
  out[0] = '%';
  out[1] = kHexDigits[byte >> 4];
  out[2] = kHexDigits[byte & 0x0F];
  return out + 3;
}

// Writes the eight bytes of `half`; bit i of `escaping` is set when byte i escapes. The runs
// between escapes go out with a whole store each.
char* EncodeHalf(Half half, unsigned escaping, char* out) {
  std::size_t done = 0;
  while (escaping != 0) {
    const auto at = static_cast<std::size_t>(std::countr_zero(escaping));
    StoreHalf(out, half >> (8 * done));
    out += at - done;
    const auto byte = static_cast<unsigned char>(half >> (8 * at));
    out[0] = '%';
    out[1] = kHexDigits[byte >> 4];
    out[2] = kHexDigits[byte & 0x0F];
    out += 3;
    done = at + 1;
    escaping &= escaping - 1;
  }
  if (done < kHalfBytes) {
    StoreHalf(out, half >> (8 * done));
    out += kHalfBytes - done;
  }
  return out;
}

#if VTX_QUERY_STRING_SHUFFLES
// With byte shuffles (SSSE3), a block that escapes bytes goes out four bytes at a time without a
// branch per byte: every byte's three candidates ('%' or the byte itself, the high and the low
// hexadecimal digit) are laid side by side, and a shuffle chosen by which of the four escape
// keeps one of them for a byte that passes and all three for one that escapes.
struct GroupShuffles {
  alignas(16) unsigned char order[16][16];
  unsigned char size[16];
};
constexpr GroupShuffles kGroupShuffles = [] {
  GroupShuffles shuffles{};
  for (unsigned escaping = 0; escaping < 16; ++escaping) {
    unsigned char at = 0;
    for (unsigned char byte = 0; byte < 4; ++byte) {
      // A group's register holds the four first candidates, then the four high digits, then the
      // four low digits.
      shuffles.order[escaping][at++] = byte;
      if ((escaping >> byte) & 1) {
        shuffles.order[escaping][at++] = static_cast<unsigned char>(4 + byte);
        shuffles.order[escaping][at++] = static_cast<unsigned char>(8 + byte);
      }
    }
    shuffles.size[escaping] = at;
    for (; at < 16; ++at) shuffles.order[escaping][at] = 0x80;  // zero: past the group's bytes
  }
  return shuffles;
}();

// The four groups' registers of up to sixteen bytes.
struct Groups {
  __m128i group[4];
};

// A byte's two halves, each in its lane: the high four bits and the low four bits.
struct Nibbles {
  __m128i high;
  __m128i low;
};

[[gnu::target("ssse3"), gnu::always_inline]] inline Nibbles NibblesOf(__m128i bytes) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  return {_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble), _mm_and_si128(bytes, nibble)};
}

[[gnu::target("ssse3"), gnu::always_inline]] inline Groups GroupsOf(__m128i bytes, Nibbles nibbles, __m128i escapes) {
  const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i high = _mm_shuffle_epi8(digits, nibbles.high);
  const __m128i low = _mm_shuffle_epi8(digits, nibbles.low);
  const __m128i first = _mm_or_si128(_mm_and_si128(escapes, _mm_set1_epi8('%')), _mm_andnot_si128(escapes, bytes));
  const __m128i first_high_01 = _mm_unpacklo_epi32(first, high);  // first 0-3, high 0-3, first 4-7, high 4-7
  const __m128i first_high_23 = _mm_unpackhi_epi32(first, high);
  const __m128i low_01 = _mm_unpacklo_epi32(low, low);  // low 0-3 twice, low 4-7 twice
  const __m128i low_23 = _mm_unpackhi_epi32(low, low);
  return {{_mm_unpacklo_epi64(first_high_01, low_01), _mm_unpackhi_epi64(first_high_01, low_01),
           _mm_unpacklo_epi64(first_high_23, low_23), _mm_unpackhi_epi64(first_high_23, low_23)}};
}

[[gnu::target("ssse3"), gnu::always_inline]] inline char* StoreGroup(__m128i group, unsigned escaping, char* out) {
  const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(kGroupShuffles.order[escaping]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(group, order));
  return out + kGroupShuffles.size[escaping];
}

// The lanes of `bytes` that escape, as 0xFF, from its nibbles: each row of sixteen bytes that
// holds bytes that pass (0x2_, 0x3_, 0x4_ and 0x6_, 0x5_, 0x7_) has a bit, set in the high
// nibble's entry; the low nibble's entry has the bits of the rows where that column passes.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i EscapingLanes(Nibbles nibbles) {
  constexpr char kRow2 = 1, kRow3 = 2, kRow46 = 4, kRow5 = 8, kRow7 = 16;
  const __m128i rows = _mm_setr_epi8(0, 0, kRow2, kRow3, kRow46, kRow5, kRow46, kRow7, 0, 0, 0, 0, 0, 0, 0, 0);
  constexpr char kDigitColumn = kRow3 | kRow46 | kRow5 | kRow7;  // 1 to 9: digits and letters
  const __m128i columns =
      _mm_setr_epi8(kRow3 | kRow5 | kRow7,  // 0, P, p
                    kDigitColumn, kDigitColumn, kDigitColumn, kDigitColumn, kDigitColumn, kDigitColumn, kDigitColumn,
                    kDigitColumn, kDigitColumn,  // 1-9, A-I, Q-Y, a-i, q-y
                    kRow46 | kRow5 | kRow7,      // J, Z, j, z
                    kRow46, kRow46,              // K L, k l
                    kRow2 | kRow46,              // -, M, m
                    kRow2 | kRow46 | kRow7,      // ., N, n, ~
                    kRow46 | kRow5);             // O, _, o
  const __m128i passes = _mm_and_si128(_mm_shuffle_epi8(rows, nibbles.high), _mm_shuffle_epi8(columns, nibbles.low));
  return _mm_cmpeq_epi8(passes, _mm_setzero_si128());
}

// The text at `out` as EncodeInto writes it, by shuffles.
[[gnu::target("ssse3"), gnu::always_inline]] inline char* EncodeIntoByShuffles(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = in + text.size();
  for (; static_cast<std::size_t>(end - in) >= kBlockBytes; in += kBlockBytes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const Nibbles nibbles = NibblesOf(bytes);
    const __m128i escapes = EscapingLanes(nibbles);
    const auto escaping = static_cast<unsigned>(_mm_movemask_epi8(escapes));
    if (escaping == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
      out += kBlockBytes;
      continue;
    }
    const Groups groups = GroupsOf(bytes, nibbles, escapes);
    out = StoreGroup(groups.group[0], escaping & 0xF, out);
    out = StoreGroup(groups.group[1], (escaping >> 4) & 0xF, out);
    out = StoreGroup(groups.group[2], (escaping >> 8) & 0xF, out);
    out = StoreGroup(groups.group[3], escaping >> 12, out);
  }
  // Eight and then four of the last bytes the same way, in the low lanes.
  if (static_cast<std::size_t>(end - in) >= kHalfBytes) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    const Nibbles nibbles = NibblesOf(bytes);
    const __m128i escapes = EscapingLanes(nibbles);
    const auto escaping = static_cast<unsigned>(_mm_movemask_epi8(escapes)) & 0xFF;
    if (escaping == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
      out += kHalfBytes;
    } else {
      const Groups groups = GroupsOf(bytes, nibbles, escapes);
      out = StoreGroup(groups.group[0], escaping & 0xF, out);
      out = StoreGroup(groups.group[1], escaping >> 4, out);
    }
    in += kHalfBytes;
  }
  if (end - in >= 4) {
    std::uint32_t four;
    std::memcpy(&four, in, sizeof four);
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(four));
    const Nibbles nibbles = NibblesOf(bytes);
    const __m128i escapes = EscapingLanes(nibbles);
    const auto escaping = static_cast<unsigned>(_mm_movemask_epi8(escapes)) & 0xF;
    if (escaping == 0) {
      std::memcpy(out, &four, sizeof four);
      out += sizeof four;
    } else {
      out = StoreGroup(GroupsOf(bytes, nibbles, escapes).group[0], escaping, out);
    }
    in += 4;
  }
  // The last three at most, each by its form from a table: no branch on what they are.
  for (; in != end; ++in) {
    std::memcpy(out, &kByteForms.form[*in], sizeof(std::uint32_t));
    out += kByteForms.size[*in];
  }
  return out;
}

bool HasShuffles() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

// Until the static initialisers have run, encoding takes the portable loop.
const bool kHasShuffles = HasShuffles();
#endif

// Writes the escaped text at `out`, which has room for kMaxEscapedSize bytes per byte of `text`
// and kStoreSlack beyond, and answers where it ends. Hits are mostly words and numbers, so
// blocks that escape nothing are the common case and go out as they came. A hit's keys and
// many of its values are a few bytes long: below a half, table lookups cost less than
// assembling a partial block would, and a call per text cost a tenth of the whole hit's time.
[[gnu::always_inline]] inline char* EncodeInto(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = in + text.size();
  for (; static_cast<std::size_t>(end - in) >= kBlockBytes; in += kBlockBytes) {
    const Half low = LoadHalf(in);
    const Half high = LoadHalf(in + kHalfBytes);
    const unsigned escaping = EscapingBytes(low, high);
    if (escaping == 0) {
      StoreHalf(out, low);
      StoreHalf(out + kHalfBytes, high);
      out += kBlockBytes;
    } else {
      out = EncodeHalf(low, escaping & 0xFF, out);
      out = EncodeHalf(high, escaping >> kHalfBytes, out);
    }
  }
  if (static_cast<std::size_t>(end - in) >= kHalfBytes) {
    const Half low = LoadHalf(in);
    const unsigned escaping = EscapingBytes(low, 0) & 0xFF;
    if (escaping == 0) {
      StoreHalf(out, low);
      out += kHalfBytes;
    } else {
      out = EncodeHalf(low, escaping, out);
    }
    in += kHalfBytes;
  }
  // Four bytes that pass are tested with one branch and copied at once.
  if (end - in >= 4 && !(kByteTable.escapes[in[0]] | kByteTable.escapes[in[1]] | kByteTable.escapes[in[2]] |
                         kByteTable.escapes[in[3]])) {
    std::memcpy(out, in, 4);
    out += 4;
    in += 4;
  }
  for (; in != end; ++in) out = EncodeByte(*in, out);
  return out;
}

// Room for `size` bytes escaped; std::length_error when no string can hold it, rather than a
// count that wrapped around.
std::size_t RoomFor(std::size_t size) {
  if (size > (std::string().max_size() - kStoreSlack) / kMaxEscapedSize) throw std::length_error("EncodeQueryString");
  return size * kMaxEscapedSize;
}

// What `encode(out)` writes, given room for `room` bytes and kStoreSlack beyond; it answers
// where it ended.
template <class Encode>
std::string EncodeWithRoom(std::size_t room, Encode encode) {
  if (room + kStoreSlack <= kStackRoom) {
    char buffer[kStackRoom];  // written before it is read: not filled first, on purpose
    return std::string(buffer, static_cast<std::size_t>(encode(buffer) - buffer));
  }
  std::string encoded(room + kStoreSlack, '\0');
  encoded.resize(static_cast<std::size_t>(encode(encoded.data()) - encoded.data()));
  return encoded;
}

}  // namespace

namespace {

// The hit's pairs at `out`, each text by EncodeInto; by EncodeIntoByShuffles below.
char* EncodePairsPortably(const QueryParameters& parameters, char* out) {
  bool first = true;
  for (const auto& [key, value] : parameters) {
    if (!first) *out++ = '&';
    first = false;
    out = EncodeInto(key, out);
    *out++ = '=';
    out = EncodeInto(value, out);
  }
  return out;
}

#if VTX_QUERY_STRING_SHUFFLES
[[gnu::target("ssse3")]] char* EncodePairsByShuffles(const QueryParameters& parameters, char* out) {
  bool first = true;
  for (const auto& [key, value] : parameters) {
    if (!first) *out++ = '&';
    first = false;
    out = EncodeIntoByShuffles(key, out);
    *out++ = '=';
    out = EncodeIntoByShuffles(value, out);
  }
  return out;
}
[[gnu::target("ssse3")]] char* PercentEncodeByShuffles(std::string_view text, char* out) {
  return EncodeIntoByShuffles(text, out);
}
#endif

}  // namespace

std::string PercentEncode(std::string_view text) {
  return EncodeWithRoom(RoomFor(text.size()), [text](char* out) {
#if VTX_QUERY_STRING_SHUFFLES
    if (kHasShuffles) return PercentEncodeByShuffles(text, out);
#endif
    return EncodeInto(text, out);
  });
}

namespace {

// Room for the worst case: one pass over the bytes, no growing. The texts are all in memory at
// once, so their sizes and a byte for each "=" and "&" add up without wrapping around.
std::size_t RoomForPairs(const QueryParameters& parameters) {
  std::size_t size = 0;
  for (const auto& [key, value] : parameters) size += key.size() + value.size() + 1;
  return RoomFor(size);
}

}  // namespace

std::string EncodeQueryString(const QueryParameters& parameters) {
  return EncodeWithRoom(RoomForPairs(parameters), [&parameters](char* out) {
#if VTX_QUERY_STRING_SHUFFLES
    if (kHasShuffles) return EncodePairsByShuffles(parameters, out);
#endif
    return EncodePairsPortably(parameters, out);
  });
}

namespace detail {

std::string PercentEncodePortably(std::string_view text) {
  return EncodeWithRoom(RoomFor(text.size()), [text](char* out) { return EncodeInto(text, out); });
}

std::string EncodeQueryStringPortably(const QueryParameters& parameters) {
  return EncodeWithRoom(RoomForPairs(parameters),
                        [&parameters](char* out) { return EncodePairsPortably(parameters, out); });
}

bool EncodesByShuffles() {
#if VTX_QUERY_STRING_SHUFFLES
  return kHasShuffles;
#else
  return false;
#endif
}

}  // namespace detail

}  // namespace vtx::event_manager::google_analytics
