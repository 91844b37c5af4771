// The number conversions against the C library's strtoll and strtoul on the same text, read as
// single bytes (units beyond ASCII become a byte that is no digit, sign or blank for either).
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "config_text/number_conversion.h"
#include "fuzz_check.h"

namespace {

enum class Outcome { kValue, kInvalid, kRange };

template <class F>
Outcome Run(F&& convert, long long& value) {
  try {
    value = static_cast<long long>(convert());
    return Outcome::kValue;
  } catch (const std::invalid_argument&) {
    return Outcome::kInvalid;
  } catch (const std::out_of_range&) {
    return Outcome::kRange;
  }
}

// strtoll's answer as the strict conversions put it: no digits, or beyond [low, high].
Outcome Reference(const std::string& narrow, long long low, long long high, long long& value) {
  const char* begin = narrow.c_str();
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(begin, &end, 10);
  if (end == begin) return Outcome::kInvalid;
  if (errno == ERANGE || parsed < low || parsed > high) return Outcome::kRange;
  value = parsed;
  return Outcome::kValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  std::string narrow;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    // A NUL would end the C library's text early; ours reads it as what it is, no digit.
    const char16_t kept = unit == 0 ? u'x' : unit;
    text += kept;
    narrow += kept < 0x80 ? static_cast<char>(kept) : 'x';
  }

  long long ours = 0, theirs = 0;
  Outcome a = Run([&] { return vtx::StrictInt64(text); }, ours);
  Outcome b = Reference(narrow, LLONG_MIN, LLONG_MAX, theirs);
  FUZZ_CHECK(a == b);
  if (a == Outcome::kValue) FUZZ_CHECK(ours == theirs);
  FUZZ_CHECK(vtx::Int64Or(text, 7) == (a == Outcome::kValue ? ours : 7));

  a = Run([&] { return vtx::StrictInt32(text); }, ours);
  b = Reference(narrow, INT_MIN, INT_MAX, theirs);
  FUZZ_CHECK(a == b);
  if (a == Outcome::kValue) FUZZ_CHECK(ours == theirs);
  FUZZ_CHECK(vtx::Int32Or(text, 7) == (a == Outcome::kValue ? ours : 7));

  // LeadingInt64 is strtoll itself: 0 without digits, the limit it clamps to beyond them.
  {
    char* end = nullptr;
    const long long clamped = std::strtoll(narrow.c_str(), &end, 10);
    FUZZ_CHECK(vtx::LeadingInt64(text) == clamped);
  }

  // StrictUInt32: the digits' magnitude must fit 32 bits, the minus negates modulo 2^32. strtoul
  // negates modulo 2^64, so the magnitude is taken back from it.
  {
    long long got = 0;
    const Outcome outcome = Run([&] { return vtx::StrictUInt32(text); }, got);
    const char* begin = narrow.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(begin, &end, 10);
    const char* p = begin;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (end == begin) {
      FUZZ_CHECK(outcome == Outcome::kInvalid);
    } else {
      const unsigned long long magnitude = negative ? 0ULL - parsed : parsed;
      if (errno == ERANGE || magnitude > std::numeric_limits<std::uint32_t>::max()) {
        FUZZ_CHECK(outcome == Outcome::kRange);
      } else {
        FUZZ_CHECK(outcome == Outcome::kValue);
        const auto expected = static_cast<std::uint32_t>(negative ? 0U - static_cast<std::uint32_t>(magnitude)
                                                                  : static_cast<std::uint32_t>(magnitude));
        FUZZ_CHECK(static_cast<std::uint32_t>(got) == expected);
      }
    }
  }
  return 0;
}
