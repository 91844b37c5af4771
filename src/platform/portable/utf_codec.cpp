#include "platform/portable/utf_codec.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Stretches shorter than this go through the checked sink: a buffer of the exact size gives ever
// shorter stretches towards its end.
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

int CheckedWideToUtf8(const char16_t* text, int length, char* out, int capacity);

bool PutUtf8(Sink<char>& sink, char32_t code_point) {
  auto put = [&sink](std::uint32_t byte) { return sink.put(static_cast<char>(static_cast<unsigned char>(byte))); };
  if (code_point < 0x80) return put(code_point);
  if (code_point < 0x800) return put(0xC0 | (code_point >> 6)) && put(0x80 | (code_point & 0x3F));
  if (code_point < 0x10000)
    return put(0xE0 | (code_point >> 12)) && put(0x80 | ((code_point >> 6) & 0x3F)) &&
           put(0x80 | (code_point & 0x3F));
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
// ill-formed sequence, and the number of bytes taken. This follows the system's decoder byte for
// byte, including where it differs from the Unicode recommendation:
//  - a lead byte whose sequence would run past the end takes everything that is left;
//  - otherwise a sequence ends at the first byte that is not a trail byte, which starts the next;
//  - overlong forms, surrogates and values above U+10FFFF are caught on the first trail byte,
//    which then belongs to the refused sequence.
char32_t DecodeUtf8(const unsigned char* text, const unsigned char* end, int& taken) {
  const unsigned char lead = text[0];
  taken = 1;
  if (lead < 0x80) return lead;

  int trail_count = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail_count = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail_count = 2;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail_count = 3;
    code_point = lead & 0x07;
  } else {
    return kReplacement;  // a trail byte, C0, C1 or F5 to FF
  }

  if (end - text - 1 < trail_count) {
    taken = static_cast<int>(end - text);
    return kReplacement;
  }

  for (int i = 1; i <= trail_count; ++i) {
    const unsigned char trail = text[i] ^ 0x80;
    if (trail >= 0x40) return kReplacement;
    code_point = (code_point << 6) | trail;
    taken = i + 1;
    if (i == 1) {
      // The lead and the first trail byte give the top bits of the value.
      if (trail_count == 3 && (code_point < 0x10 || code_point >= 0x110)) return kReplacement;
      if (trail_count == 2 && (code_point < 0x20 || (code_point >= 0x360 && code_point < 0x380)))
        return kReplacement;
    }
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

}  // namespace

int WideToUtf8(const char16_t* text, int length, char* out, int capacity) {
  if (length < 0 || capacity < 0 || (text == nullptr && length != 0)) return 0;
  if (capacity != 0 && out == nullptr) return 0;
  if (capacity == 0) return Utf8Size(text, length);
  // While four bytes are left, any character fits without a check of its own; the last few go
  // through the checked sink. Mixed-script text changes length class every few units, so a
  // branch per class mispredicts at every word: the length is computed instead, three bytes are
  // written whatever it is (the next character overwrites the spare ones) and the output moves on
  // by the length. Only surrogates, which need the next unit, take a branch.
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  unsigned char* const bytes_end = bytes + capacity;
  const char16_t* in = text;
  const char16_t* const in_end = text + length;
  // A stretch of units that cannot overrun the buffer even if every one takes three bytes (the
  // stores write four; a pair at its end takes four and the unit after it): inside it neither
  // the buffer nor the end of the text needs a test per unit.
  auto stretch = [&] {
    const std::ptrdiff_t room = bytes_end - bytes;
    const std::ptrdiff_t units = room > 1 ? (room - 1) / 3 : 0;
    return in + (units < in_end - in ? units : in_end - in);
  };
  for (const char16_t* stretch_end = stretch(); in < stretch_end && stretch_end - in >= kMinStretch; stretch_end = stretch()) {
    while (in < stretch_end) {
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
  }
  const int done = static_cast<int>(bytes - reinterpret_cast<unsigned char*>(out));
  const int i = static_cast<int>(in - text);
  if (i == length) return done;
  const int rest = CheckedWideToUtf8(text + i, length - i, out + done, capacity - done);
  return rest == 0 ? 0 : done + rest;
}

namespace {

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
