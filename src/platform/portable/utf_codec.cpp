#include "platform/portable/utf_codec.h"

#include <cstdint>

namespace vtx::platform::portable {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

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
  // through the checked sink.
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  unsigned char* const fast_end = capacity >= 4 ? bytes + capacity - 3 : bytes;
  int i = 0;
  while (i < length && bytes < fast_end) {
    char32_t unit = text[i++];
    if (unit < 0x80) {
      *bytes++ = static_cast<unsigned char>(unit);
      continue;
    }
    if (unit < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
      bytes += 2;
      continue;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      if (IsHighSurrogate(unit) && i < length && IsLowSurrogate(text[i])) {
        const char32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
        bytes[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
        bytes += 4;
        continue;
      }
      unit = kReplacement;
    }
    bytes[0] = static_cast<unsigned char>(0xE0 | (unit >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    bytes += 3;
  }
  const int done = static_cast<int>(bytes - reinterpret_cast<unsigned char*>(out));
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
