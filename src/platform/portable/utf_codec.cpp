#include "platform/portable/utf_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// On x86, 64-bit and 32-bit alike, the vector code is compiled for its extension alone (target
// attributes) and chosen at run time by the processor's answer: the rest of the 32-bit build
// stays at its baseline without SSE, so processors of the XP era without the extension take
// the portable loop.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VTX_UTF_CODEC_X86_BLOCKS 1
#include <immintrin.h>
#else
#define VTX_UTF_CODEC_X86_BLOCKS 0
#endif

namespace vtx::platform::portable {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// For each block of 64 units of the basic plane: the UTF-8 form of its first unit without the
// low six bits, lowest byte first, with the top byte giving the bit position of the last byte
// (0, 8 or 16), where those six bits go. Surrogates are encoded apart.
constexpr std::array<std::uint32_t, 1024> kFormsByBlock = [] {
  std::array<std::uint32_t, 1024> forms{};
  for (std::uint32_t block = 0; block < 1024; ++block) {
    const std::uint32_t unit = block << 6;
    if (unit < 0x80) {
      forms[block] = unit;
    } else if (unit < 0x800) {
      forms[block] = (0xC0 | (unit >> 6)) | (0x80u << 8) | (8u << 24);
    } else {
      forms[block] = (0xE0 | (unit >> 12)) | ((0x80 | ((unit >> 6) & 0x3F)) << 8) | (0x80u << 16) | (16u << 24);
    }
  }
  return forms;
}();

// Stretches shorter than this are not worth their set-up: a buffer of the exact size gives ever
// shorter stretches towards its end, which the local buffer below takes instead.
constexpr std::ptrdiff_t kMinStretch = 16;

// Writes the four bytes of `value`, lowest first, with one store where the machine allows.
inline void StoreLittleEndian(unsigned char* out, std::uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes through a sink that counts when it has no buffer and fails when the buffer is full.
template <class Unit>
class Sink {
 public:
  Sink(Unit* out, int capacity) : out_(out), capacity_(capacity) {}

  bool put(Unit unit) {
    if (capacity_ != 0) {
      if (written_ >= capacity_) return false;
      out_[written_] = unit;
    }
    ++written_;
    return true;
  }
  [[nodiscard]] int written() const { return written_; }

 private:
  Unit* out_;
  int capacity_;
  int written_ = 0;
};

bool PutUtf8(Sink<char>& sink, char32_t code_point) {
  auto put = [&sink](std::uint32_t byte) { return sink.put(static_cast<char>(static_cast<unsigned char>(byte))); };
  if (code_point < 0x80) return put(code_point);
  if (code_point < 0x800) return put(0xC0 | (code_point >> 6)) && put(0x80 | (code_point & 0x3F));
  if (code_point < 0x10000)
    return put(0xE0 | (code_point >> 12)) && put(0x80 | ((code_point >> 6) & 0x3F)) && put(0x80 | (code_point & 0x3F));
  return put(0xF0 | (code_point >> 18)) && put(0x80 | ((code_point >> 12) & 0x3F)) &&
         put(0x80 | ((code_point >> 6) & 0x3F)) && put(0x80 | (code_point & 0x3F));
}

bool PutUtf16(Sink<char16_t>& sink, char32_t code_point) {
  if (code_point < 0x10000) return sink.put(static_cast<char16_t>(code_point));
  code_point -= 0x10000;
  return sink.put(static_cast<char16_t>(0xD800 + (code_point >> 10))) &&
         sink.put(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// Decodes one sequence starting at text[0]: answers the code point, or kReplacement for an
// ill-formed sequence, and the number of bytes taken. An ill-formed sequence is its maximal
// subpart, as Windows converts since Vista and as Unicode recommends: the longest start of a
// well-formed form, at least one byte. So a form cut short, by the end of the input or by a byte
// that cannot continue it, is one U+FFFD and the byte after it is read as itself; a second byte
// that makes the form overlong, a surrogate or a value above U+10FFFF cannot continue it either,
// and a byte that leads no form (a trail byte, C0, C1, F5 to FF) is one U+FFFD alone.
char32_t DecodeUtf8(const unsigned char* text, const unsigned char* end, int& taken) {
  const unsigned char lead = text[0];
  taken = 1;
  if (lead < 0x80) return lead;

  int trail_count = 0;
  char32_t code_point = 0;
  // The range the first trail byte must fall in; every later one is 80 to BF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail_count = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail_count = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail_count = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return kReplacement;  // a trail byte, C0, C1 or F5 to FF
  }

  for (int i = 1; i <= trail_count; ++i) {
    if (end - text <= i) return kReplacement;  // cut short by the end: `taken` bytes so far
    const unsigned char trail = text[i];
    if (trail < low || trail > high) return kReplacement;  // that byte starts the next sequence
    code_point = (code_point << 6) | (trail & 0x3Fu);
    low = 0x80;
    high = 0xBF;
    taken = i + 1;
  }
  return code_point;
}

// The bytes of the whole text in UTF-8, without writing them.
int Utf8Size(const char16_t* text, int length) {
  std::int64_t size = 0;
  for (int i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      size += 1;
    } else if (unit < 0x800) {
      size += 2;
    } else if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      size += 4;
      ++i;
    } else {
      size += 3;  // the character, or the replacement of a lone surrogate
    }
  }
  return size > 0x7FFFFFFF ? 0 : static_cast<int>(size);
}

// Where an encoder has got to in the text and in the output.
struct Cursor {
  const char16_t* in;
  unsigned char* out;
};

// Encodes the units up to `stop` (and the low half of a pair whose high half is the last one
// before it), with no test of the room per unit: the caller leaves at least three bytes a unit
// and one more (the stores write four; a pair at the end takes four for its one unit before
// `stop`). Mixed-script text changes length class every few units, so a branch per class
// mispredicts at every word: the length is computed instead, the whole four-byte store is
// written whatever it is (the next character overwrites the spare bytes) and the output moves on
// by the length. Only surrogates, which need the next unit, take a branch.
inline void EncodeStretch(Cursor& at, const char16_t* stop, const char16_t* in_end) {
  const char16_t* in = at.in;
  unsigned char* bytes = at.out;
  while (in < stop) {
    const std::uint32_t unit = *in++;
    if (unit - 0xD800 < 0x800) {
      if (IsHighSurrogate(unit) && in < in_end && IsLowSurrogate(*in)) {
        const std::uint32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (*in++ - 0xDC00u);
        bytes[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
        bytes += 4;
      } else {
        bytes[0] = 0xEF;  // U+FFFD for a lone surrogate
        bytes[1] = 0xBF;
        bytes[2] = 0xBD;
        bytes += 3;
      }
      continue;
    }
    // Everything but the low six bits comes from the unit's block of 64; those bits go into the
    // last byte of the form.
    const std::uint32_t form = kFormsByBlock[unit >> 6];
    const std::uint32_t shift = form >> 24;
    StoreLittleEndian(bytes, form | ((unit & 0x3F) << shift));
    bytes += (shift >> 3) + 1;
  }
  at.in = in;
  at.out = bytes;
}

// Encodes as many whole blocks as the room and the text allow, leaving the rest to the stretches.
using BlockEncoder = void (*)(Cursor& at, const char16_t* in_end, const unsigned char* out_end);

#if VTX_UTF_CODEC_X86_BLOCKS

// Blocks of units. Each unit is turned into up to three bytes in a lane of four, in the order
//   T low byte, T high byte, lead, (nothing)
// where T holds the last two bytes of the form (for a two-byte form, its lead and its trail),
// and then a shuffle per group of four lanes keeps each lane's bytes, last first, and packs the
// four forms together. A surrogate pair is written as one character: its high half takes the
// three-byte slot of the first three bytes of the four-byte form, its low half the one-byte slot
// of the last. A block with a surrogate that is not half of a pair inside it goes unit by unit;
// a high surrogate in the last lane is left to the next block, which sees its low half.
//
// A group's shuffle is chosen by eight bits: bit i when lane i takes two or more bytes, bit 4+i
// when it takes three.
struct GroupShuffle {
  alignas(16) std::array<std::uint8_t, 16> control;
};

constexpr int LaneBytes(unsigned classes, int lane) {
  return 1 + static_cast<int>(((classes >> lane) & 1) + ((classes >> (4 + lane)) & 1));
}

constexpr std::array<GroupShuffle, 256> kGroupShuffles = [] {
  std::array<GroupShuffle, 256> shuffles{};
  for (unsigned classes = 0; classes < 256; ++classes) {
    std::array<std::uint8_t, 16>& control = shuffles[classes].control;
    for (std::uint8_t& byte : control) byte = 0x80;  // zero
    int at = 0;
    for (int lane = 0; lane < 4; ++lane) {
      for (int byte = LaneBytes(classes, lane) - 1; byte >= 0; --byte)
        control[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(4 * lane + byte);
    }
  }
  return shuffles;
}();

constexpr std::array<std::uint8_t, 256> kGroupLengths = [] {
  std::array<std::uint8_t, 256> lengths{};
  for (unsigned classes = 0; classes < 256; ++classes) {
    int length = 0;
    for (int lane = 0; lane < 4; ++lane) length += LaneBytes(classes, lane);
    lengths[classes] = static_cast<std::uint8_t>(length);
  }
  return lengths;
}();

// Room a block of 8 needs: its last group starts at most 12 bytes in and stores 16.
constexpr std::ptrdiff_t kRoomFor8 = 28;
// Room a block of 16 needs: its last group starts at most 36 bytes in and stores 16.
constexpr std::ptrdiff_t kRoomFor16 = 52;

#define VTX_SPLAT16(value) _mm_set1_epi16(static_cast<short>(value))

[[gnu::target("sse4.1")]] inline __m128i LoadShuffle(unsigned classes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kGroupShuffles[classes].control.data()));
}

// One block of 8 units; false, with nothing done, when it holds a surrogate that is not half of a
// pair inside it.
[[gnu::target("sse4.1")]] inline bool EncodeBlockOf8(Cursor& at) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at.in));
  if (_mm_testz_si128(units, VTX_SPLAT16(0xFF80))) {  // all ASCII
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at.out), _mm_packus_epi16(units, units));
    at.in += 8;
    at.out += 8;
    return true;
  }
  const __m128i top = _mm_and_si128(units, VTX_SPLAT16(0xFC00));
  const __m128i high = _mm_cmpeq_epi16(top, VTX_SPLAT16(0xD800));
  const __m128i low = _mm_cmpeq_epi16(top, VTX_SPLAT16(0xDC00));
  // Two mask bits a lane: every low half must follow a high half and every high half but the
  // last lane's must come before a low half.
  const unsigned high_bits = static_cast<unsigned>(_mm_movemask_epi8(high));
  const unsigned low_bits = static_cast<unsigned>(_mm_movemask_epi8(low));
  if (((high_bits << 2) & 0xFFFF) != low_bits) return false;

  // Lanes of one byte (ASCII, and the low halves of pairs) and of at most two.
  const __m128i one = _mm_or_si128(_mm_cmpeq_epi16(_mm_min_epu16(units, VTX_SPLAT16(0x7F)), units), low);
  const __m128i up_to_two = _mm_or_si128(_mm_cmpeq_epi16(_mm_min_epu16(units, VTX_SPLAT16(0x7FF)), units), low);
  // A high half becomes the code point without its low six bits (the lead then needs 0x10 more);
  // a low half, the last byte of the pair's form.
  const __m128i next = _mm_srli_si128(units, 2);
  const __m128i pair_top = _mm_or_si128(_mm_slli_epi16(_mm_sub_epi16(units, VTX_SPLAT16(0xD7C0)), 4),
                                        _mm_and_si128(_mm_srli_epi16(next, 6), VTX_SPLAT16(0x0F)));
  const __m128i pair_end = _mm_or_si128(_mm_and_si128(units, VTX_SPLAT16(0x3F)), VTX_SPLAT16(0x80));
  const __m128i value = _mm_blendv_epi8(_mm_blendv_epi8(units, pair_top, high), pair_end, low);

  __m128i tail = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(value, 2), VTX_SPLAT16(0x3F00)),
                              _mm_and_si128(value, VTX_SPLAT16(0x3F)));
  tail = _mm_or_si128(tail, _mm_or_si128(VTX_SPLAT16(0x8080), _mm_and_si128(up_to_two, VTX_SPLAT16(0x4000))));
  tail = _mm_blendv_epi8(tail, value, one);
  const __m128i lead =
      _mm_or_si128(_mm_or_si128(_mm_srli_epi16(value, 12), VTX_SPLAT16(0xE0)), _mm_and_si128(high, VTX_SPLAT16(0x10)));

  const unsigned classes = ~static_cast<unsigned>(
      _mm_movemask_epi8(_mm_shuffle_epi32(_mm_packs_epi16(one, up_to_two), _MM_SHUFFLE(3, 1, 2, 0))));
  const unsigned first = classes & 0xFF;
  const unsigned second = (classes >> 8) & 0xFF;
  unsigned char* out = at.out;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(_mm_unpacklo_epi16(tail, lead), LoadShuffle(first)));
  out += kGroupLengths[first];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(_mm_unpackhi_epi16(tail, lead), LoadShuffle(second)));
  out += kGroupLengths[second];
  const unsigned left_over = high_bits >> 15;  // a high half in the last lane
  at.out = out - 3 * left_over;
  at.in += 8 - left_over;
  return true;
}

[[gnu::target("sse4.1")]] void EncodeBlocksSse41(Cursor& at, const char16_t* in_end, const unsigned char* out_end) {
  while (in_end - at.in >= 8 && out_end - at.out >= kRoomFor8) {
    if (!EncodeBlockOf8(at)) EncodeStretch(at, at.in + 8, in_end);
  }
}

#define VTX_SPLAT16X2(value) _mm256_set1_epi16(static_cast<short>(value))

// The same for 16 units, in two halves of 8 (a shuffle does not cross them); the next unit of
// each lane is loaded rather than shifted in, so the block needs one unit more of the text.
[[gnu::target("avx2")]] inline bool EncodeBlockOf16(Cursor& at) {
  const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at.in));
  if (_mm256_testz_si256(units, VTX_SPLAT16X2(0xFF80))) {  // all ASCII
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at.out),
                     _mm_packus_epi16(_mm256_castsi256_si128(units), _mm256_extracti128_si256(units, 1)));
    at.in += 16;
    at.out += 16;
    return true;
  }
  const __m256i top = _mm256_and_si256(units, VTX_SPLAT16X2(0xFC00));
  const __m256i high = _mm256_cmpeq_epi16(top, VTX_SPLAT16X2(0xD800));
  const __m256i low = _mm256_cmpeq_epi16(top, VTX_SPLAT16X2(0xDC00));
  const unsigned high_bits = static_cast<unsigned>(_mm256_movemask_epi8(high));
  const unsigned low_bits = static_cast<unsigned>(_mm256_movemask_epi8(low));
  if ((high_bits << 2) != low_bits) return false;

  const __m256i one = _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_min_epu16(units, VTX_SPLAT16X2(0x7F)), units), low);
  const __m256i up_to_two =
      _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_min_epu16(units, VTX_SPLAT16X2(0x7FF)), units), low);
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at.in + 1));
  const __m256i pair_top = _mm256_or_si256(_mm256_slli_epi16(_mm256_sub_epi16(units, VTX_SPLAT16X2(0xD7C0)), 4),
                                           _mm256_and_si256(_mm256_srli_epi16(next, 6), VTX_SPLAT16X2(0x0F)));
  const __m256i pair_end = _mm256_or_si256(_mm256_and_si256(units, VTX_SPLAT16X2(0x3F)), VTX_SPLAT16X2(0x80));
  const __m256i value = _mm256_blendv_epi8(_mm256_blendv_epi8(units, pair_top, high), pair_end, low);

  __m256i tail = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(value, 2), VTX_SPLAT16X2(0x3F00)),
                                 _mm256_and_si256(value, VTX_SPLAT16X2(0x3F)));
  tail =
      _mm256_or_si256(tail, _mm256_or_si256(VTX_SPLAT16X2(0x8080), _mm256_and_si256(up_to_two, VTX_SPLAT16X2(0x4000))));
  tail = _mm256_blendv_epi8(tail, value, one);
  const __m256i lead = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(value, 12), VTX_SPLAT16X2(0xE0)),
                                       _mm256_and_si256(high, VTX_SPLAT16X2(0x10)));

  // Groups 0 and 2 (units 0-3 and 8-11) in one register, groups 1 and 3 in the other.
  const unsigned classes = ~static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_shuffle_epi32(_mm256_packs_epi16(one, up_to_two), _MM_SHUFFLE(3, 1, 2, 0))));
  const unsigned group0 = classes & 0xFF;
  const unsigned group1 = (classes >> 8) & 0xFF;
  const unsigned group2 = (classes >> 16) & 0xFF;
  const unsigned group3 = classes >> 24;
  const __m256i forms02 =
      _mm256_shuffle_epi8(_mm256_unpacklo_epi16(tail, lead),
                          _mm256_inserti128_si256(_mm256_castsi128_si256(LoadShuffle(group0)), LoadShuffle(group2), 1));
  const __m256i forms13 =
      _mm256_shuffle_epi8(_mm256_unpackhi_epi16(tail, lead),
                          _mm256_inserti128_si256(_mm256_castsi128_si256(LoadShuffle(group1)), LoadShuffle(group3), 1));
  unsigned char* out = at.out;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(forms02));
  out += kGroupLengths[group0];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(forms13));
  out += kGroupLengths[group1];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(forms02, 1));
  out += kGroupLengths[group2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(forms13, 1));
  out += kGroupLengths[group3];
  const unsigned left_over = high_bits >> 31;
  at.out = out - 3 * left_over;
  at.in += 16 - left_over;
  return true;
}

[[gnu::target("avx2")]] void EncodeBlocksAvx2(Cursor& at, const char16_t* in_end, const unsigned char* out_end) {
  while (in_end - at.in >= 17 && out_end - at.out >= kRoomFor16) {
    if (!EncodeBlockOf16(at)) EncodeStretch(at, at.in + 16, in_end);
  }
  while (in_end - at.in >= 8 && out_end - at.out >= kRoomFor8) {
    if (!EncodeBlockOf8(at)) EncodeStretch(at, at.in + 8, in_end);
  }
}

#undef VTX_SPLAT16
#undef VTX_SPLAT16X2

constexpr WideToUtf8Blocks kAllBlocks[] = {WideToUtf8Blocks::kNone, WideToUtf8Blocks::kSse41, WideToUtf8Blocks::kAvx2};

int WidestBlocks() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return 2;
  if (__builtin_cpu_supports("sse4.1")) return 1;
  return 0;
}

#else

constexpr WideToUtf8Blocks kAllBlocks[] = {WideToUtf8Blocks::kNone};

int WidestBlocks() { return 0; }

#endif

BlockEncoder EncoderOf(WideToUtf8Blocks blocks) {
  switch (blocks) {
#if VTX_UTF_CODEC_X86_BLOCKS
    case WideToUtf8Blocks::kSse41: return EncodeBlocksSse41;
    case WideToUtf8Blocks::kAvx2: return EncodeBlocksAvx2;
#endif
    default: return nullptr;
  }
}

const int kWidestBlocks = WidestBlocks();
// Until the static initialisers have run, WideToUtf8 goes unit by unit (kWidestBlocks is 0).
const BlockEncoder kBlockEncoder = EncoderOf(kAllBlocks[kWidestBlocks]);

// Texts this short, or the end of a longer one whose room is short, are encoded into a local
// buffer first, so that the exact room that callers give still takes the fast loops.
constexpr std::ptrdiff_t kLocalUnits = 64;
// Three bytes a unit and one, and the room the widest block needs, so that blocks run to the end.
constexpr std::size_t kLocalRoom = 3 * kLocalUnits + 1 + 64;

int CheckedWideToUtf8(const char16_t* text, int length, char* out, int capacity);

int EncodeWideToUtf8(BlockEncoder blocks, const char16_t* text, int length, char* out, int capacity) {
  if (length < 0 || capacity < 0 || (text == nullptr && length != 0)) return 0;
  if (capacity != 0 && out == nullptr) return 0;
  if (capacity == 0) return Utf8Size(text, length);
  auto* const bytes = reinterpret_cast<unsigned char*>(out);
  unsigned char* const bytes_end = bytes + capacity;
  const char16_t* const in_end = text + length;
  Cursor at{text, bytes};
  if (blocks != nullptr) blocks(at, in_end, bytes_end);
  // Stretches of units that cannot overrun the buffer even if every one takes three bytes: inside
  // one, neither the buffer nor the end of the text needs a test per unit.
  auto stretch = [&] {
    const std::ptrdiff_t room = bytes_end - at.out;
    const std::ptrdiff_t units = room > 1 ? (room - 1) / 3 : 0;
    return at.in + (units < in_end - at.in ? units : in_end - at.in);
  };
  for (const char16_t* stop = stretch(); stop - at.in >= kMinStretch; stop = stretch()) EncodeStretch(at, stop, in_end);

  const std::ptrdiff_t rest = in_end - at.in;
  const std::ptrdiff_t room = bytes_end - at.out;
  const int done = static_cast<int>(at.out - bytes);
  if (rest == 0) return done;
  if (room >= 3 * rest + 1) {
    EncodeStretch(at, in_end, in_end);
    return static_cast<int>(at.out - bytes);
  }
  if (rest <= kLocalUnits) {
    unsigned char local[kLocalRoom];
    Cursor local_at{at.in, local};
    if (blocks != nullptr) blocks(local_at, in_end, local + sizeof local);
    EncodeStretch(local_at, in_end, in_end);
    const std::ptrdiff_t size = local_at.out - local;
    if (size > room) return 0;
    std::memcpy(at.out, local, static_cast<std::size_t>(size));
    return done + static_cast<int>(size);
  }
  const int tail =
      CheckedWideToUtf8(at.in, static_cast<int>(rest), reinterpret_cast<char*>(at.out), static_cast<int>(room));
  return tail == 0 ? 0 : done + tail;
}

int CheckedWideToUtf8(const char16_t* text, int length, char* out, int capacity) {
  Sink<char> sink(out, capacity);
  for (int i = 0; i < length; ++i) {
    char32_t unit = text[i];
    char32_t code_point = unit;
    if (IsHighSurrogate(unit)) {
      if (i + 1 < length && IsLowSurrogate(text[i + 1])) {
        code_point = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        code_point = kReplacement;
      }
    } else if (IsLowSurrogate(unit)) {
      code_point = kReplacement;
    }
    if (!PutUtf8(sink, code_point)) return 0;
  }
  return sink.written();
}

}  // namespace

int WideToUtf8(const char16_t* text, int length, char* out, int capacity) {
  return EncodeWideToUtf8(kBlockEncoder, text, length, out, capacity);
}

std::span<const WideToUtf8Blocks> AvailableWideToUtf8Blocks() {
  return std::span<const WideToUtf8Blocks>(kAllBlocks, static_cast<std::size_t>(kWidestBlocks) + 1);
}

int WideToUtf8Using(WideToUtf8Blocks blocks, const char16_t* text, int length, char* out, int capacity) {
  const auto available = AvailableWideToUtf8Blocks();
  if (std::find(available.begin(), available.end(), blocks) == available.end()) return 0;
  return EncodeWideToUtf8(EncoderOf(blocks), text, length, out, capacity);
}

int Utf8ToWide(const char* text, int length, char16_t* out, int capacity) {
  if (length < 0 || capacity < 0 || (text == nullptr && length != 0)) return 0;
  if (capacity != 0 && out == nullptr) return 0;
  Sink<char16_t> sink(out, capacity);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = bytes + length;
  while (bytes < end) {
    int taken = 0;
    const char32_t code_point = DecodeUtf8(bytes, end, taken);
    if (!PutUtf16(sink, code_point)) return 0;
    bytes += taken;
  }
  return sink.written();
}

}  // namespace vtx::platform::portable
