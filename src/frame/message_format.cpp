#include "frame/message_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "frame/text_conversion.h"

namespace vtx::exceptions::detail {
namespace {

constexpr std::u16string_view kNullText = u"(null)";

enum class Length { none, hh, h, l, ll, j, z, t, L, i32, i64 };

struct Spec {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  Length length = Length::none;
  char16_t conversion = 0;
};

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal count of a width or precision; false when it does not fit an int.
bool ReadCount(const char16_t*& p, int& value) {
  long long count = 0;
  while (IsDigit(*p)) {
    count = count * 10 + (*p - u'0');
    if (count > 0x7FFFFFFF) return false;
    ++p;
  }
  value = static_cast<int>(count);
  return true;
}

// The narrow printf spec of a numeric conversion, with the length the C library understands.
std::string NarrowSpec(const Spec& spec, const char* length) {
  std::string out(1, '%');
  out += spec.flags;
  if (spec.width >= 0) out += std::to_string(spec.width);
  if (spec.precision >= 0) {
    out += '.';
    out += std::to_string(spec.precision);
  }
  out += length;
  out += static_cast<char>(spec.conversion);
  return out;
}

template <class T>
bool AppendNumber(std::u16string& out, const Spec& spec, const char* length, T value) {
  const std::string narrow_spec = NarrowSpec(spec, length);
  const int size = std::snprintf(nullptr, 0, narrow_spec.c_str(), value);
  if (size < 0) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, narrow_spec.c_str(), value);
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return true;
}

// Pads `text` to the width, on the left unless the "-" flag asks for the right.
void AppendPadded(std::u16string& out, const Spec& spec, std::u16string_view text) {
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  const std::size_t padding = width > text.size() ? width - text.size() : 0;
  const bool left = spec.flags.find('-') != std::string::npos;
  if (!left) out.append(padding, u' ');
  out.append(text);
  if (left) out.append(padding, u' ');
}

std::u16string_view Limit(std::u16string_view text, int precision) {
  if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
    return text.substr(0, static_cast<std::size_t>(precision));
  return text;
}

bool AppendInteger(std::u16string& out, const Spec& spec, std::va_list& values) {
  const bool is_signed = spec.conversion == u'd' || spec.conversion == u'i';
  switch (spec.length) {
    case Length::none:
    case Length::i32:
      return is_signed ? AppendNumber(out, spec, "", va_arg(values, int))
                       : AppendNumber(out, spec, "", va_arg(values, unsigned int));
    case Length::hh:
      return AppendNumber(out, spec, "hh",
                          is_signed ? va_arg(values, int) : static_cast<int>(va_arg(values, unsigned int)));
    case Length::h:
      return AppendNumber(out, spec, "h",
                          is_signed ? va_arg(values, int) : static_cast<int>(va_arg(values, unsigned int)));
    case Length::l:
      return is_signed ? AppendNumber(out, spec, "l", va_arg(values, long))
                       : AppendNumber(out, spec, "l", va_arg(values, unsigned long));
    case Length::ll:
    case Length::i64:
      return is_signed ? AppendNumber(out, spec, "ll", va_arg(values, long long))
                       : AppendNumber(out, spec, "ll", va_arg(values, unsigned long long));
    case Length::j:
      return is_signed ? AppendNumber(out, spec, "j", va_arg(values, std::intmax_t))
                       : AppendNumber(out, spec, "j", va_arg(values, std::uintmax_t));
    case Length::z: return AppendNumber(out, spec, "z", va_arg(values, std::size_t));
    case Length::t: return AppendNumber(out, spec, "t", va_arg(values, std::ptrdiff_t));
    case Length::L: return false;
  }
  return false;
}

bool AppendFloating(std::u16string& out, const Spec& spec, std::va_list& values) {
  if (spec.length == Length::L) return AppendNumber(out, spec, "L", va_arg(values, long double));
  if (spec.length != Length::none && spec.length != Length::l) return false;
  return AppendNumber(out, spec, "", va_arg(values, double));
}

bool AppendConversion(std::u16string& out, const Spec& spec, std::va_list& values) {
  switch (spec.conversion) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X': return AppendInteger(out, spec, values);
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A': return AppendFloating(out, spec, values);
    case u'p': return AppendNumber(out, spec, "", va_arg(values, void*));
    case u'c':
    case u'C': {
      const int value = va_arg(values, int);
      const bool narrow = spec.conversion == u'C' || spec.length == Length::h;
      const char16_t unit =
          narrow ? static_cast<char16_t>(static_cast<unsigned char>(value)) : static_cast<char16_t>(value);
      AppendPadded(out, spec, std::u16string_view(&unit, 1));
      return true;
    }
    case u's':
    case u'S': {
      const bool narrow = spec.conversion == u'S' || spec.length == Length::h;
      if (narrow) {
        const char* text = va_arg(values, const char*);
        if (text == nullptr) {
          AppendPadded(out, spec, Limit(kNullText, spec.precision));
          return true;
        }
        std::size_t size = 0;
        while (text[size] != '\0' && (spec.precision < 0 || size < static_cast<std::size_t>(spec.precision))) ++size;
        std::u16string wide;
        wide.reserve(size);
        for (std::size_t i = 0; i < size; ++i) wide += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        AppendPadded(out, spec, wide);
        return true;
      }
      const char16_t* text = va_arg(values, const char16_t*);
      if (text == nullptr) {
        AppendPadded(out, spec, Limit(kNullText, spec.precision));
        return true;
      }
      std::size_t size = 0;
      while (text[size] != 0 && (spec.precision < 0 || size < static_cast<std::size_t>(spec.precision))) ++size;
      AppendPadded(out, spec, std::u16string_view(text, size));
      return true;
    }
    default: return false;
  }
}

bool ParseLength(const char16_t*& p, Length& length) {
  switch (*p) {
    case u'h':
      ++p;
      if (*p == u'h') {
        ++p;
        length = Length::hh;
      } else {
        length = Length::h;
      }
      return true;
    case u'l':
      ++p;
      if (*p == u'l') {
        ++p;
        length = Length::ll;
      } else {
        length = Length::l;
      }
      return true;
    case u'w':
      ++p;
      length = Length::l;
      return true;
    case u'j':
      ++p;
      length = Length::j;
      return true;
    case u'z':
      ++p;
      length = Length::z;
      return true;
    case u't':
      ++p;
      length = Length::t;
      return true;
    case u'L':
      ++p;
      length = Length::L;
      return true;
    case u'I':
      if (p[1] == u'6' && p[2] == u'4') {
        p += 3;
        length = Length::i64;
        return true;
      }
      if (p[1] == u'3' && p[2] == u'2') {
        p += 3;
        length = Length::i32;
        return true;
      }
      ++p;
      length = sizeof(void*) == 8 ? Length::i64 : Length::i32;
      return true;
    default: return true;
  }
}

}  // namespace

std::string FormatNarrow(const char* format, std::va_list values) {
  if (format == nullptr) return {};
  std::va_list sizing;
  va_copy(sizing, values);
  const int size = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  std::va_list writing;
  va_copy(writing, values);
  const int written = std::vsnprintf(text.data(), text.size() + 1, format, writing);
  va_end(writing);
  if (written != size) return {};
  return text;
}

std::u16string FormatWide(const char16_t* format, std::va_list values) {
  if (format == nullptr) return {};
  std::va_list args;
  va_copy(args, values);
  std::u16string out;
  bool ok = true;
  for (const char16_t* p = format; *p != 0 && ok;) {
    if (*p != u'%') {
      out += *p++;
      continue;
    }
    ++p;
    if (*p == u'%') {
      out += *p++;
      continue;
    }
    Spec spec;
    while (IsFlag(*p)) spec.flags += static_cast<char>(*p++);
    if (*p == u'*') {
      ++p;
      spec.width = va_arg(args, int);
      if (spec.width < 0) {
        spec.flags += '-';
        spec.width = spec.width == -0x7FFFFFFF - 1 ? 0x7FFFFFFF : -spec.width;
      }
    } else if (IsDigit(*p) && !ReadCount(p, spec.width)) {
      ok = false;
      break;
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        ++p;
        spec.precision = va_arg(args, int);
        if (spec.precision < 0) spec.precision = -1;
      } else if (spec.precision = 0; !ReadCount(p, spec.precision)) {
        ok = false;
        break;
      }
    }
    ParseLength(p, spec.length);
    spec.conversion = *p;
    if (spec.conversion == 0) {
      ok = false;
      break;
    }
    ++p;
    ok = AppendConversion(out, spec, args);
  }
  va_end(args);
  if (!ok) return {};
  return out;
}

}  // namespace vtx::exceptions::detail
