#include "config_text/number_conversion.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace vtx {
namespace {

struct DecimalScan {
  bool has_digits = false;
  bool negative = false;
  bool overflow = false;  // the digits exceed 64 bits; `magnitude` is then meaningless
  std::uint64_t magnitude = 0;
};

constexpr std::size_t kDigitsThatAlwaysFit = 19;  // 10^19 - 1 < 2^64

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

bool IsWhiteSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

DecimalScan ScanDecimal(std::u16string_view text) {
  DecimalScan scan;
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    scan.negative = text[i] == u'-';
    ++i;
  }
  // Nineteen digits always fit in 64 bits: only the ones after them need the overflow check.
  const std::size_t unchecked_end = i + std::min<std::size_t>(text.size() - i, kDigitsThatAlwaysFit);
  for (; i < unchecked_end && IsDigit(text[i]); ++i) {
    scan.has_digits = true;
    scan.magnitude = scan.magnitude * 10 + static_cast<std::uint64_t>(text[i] - u'0');
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    scan.has_digits = true;
    const auto digit = static_cast<std::uint64_t>(text[i] - u'0');
    if (scan.magnitude > (kMax - digit) / 10) scan.overflow = true;
    if (!scan.overflow) scan.magnitude = scan.magnitude * 10 + digit;
  }
  return scan;
}

// The signed value of a scan, when it lies within [-2^(bits-1), 2^(bits-1) - 1].
template <class Signed>
bool SignedValue(const DecimalScan& scan, Signed& value) {
  using Unsigned = std::make_unsigned_t<Signed>;
  constexpr auto kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<Signed>::max());
  if (scan.overflow) return false;
  if (!scan.negative) {
    if (scan.magnitude > kMaxPositive) return false;
    value = static_cast<Signed>(scan.magnitude);
    return true;
  }
  if (scan.magnitude > kMaxPositive + 1) return false;
  // Two's complement negation through the unsigned type also covers the most negative value.
  value = static_cast<Signed>(static_cast<Unsigned>(0) - static_cast<Unsigned>(scan.magnitude));
  return true;
}

template <class Signed>
Signed SignedOr(std::u16string_view text, Signed fallback) noexcept {
  const DecimalScan scan = ScanDecimal(text);
  Signed value = 0;
  return scan.has_digits && SignedValue(scan, value) ? value : fallback;
}

template <class Signed>
Signed StrictSigned(std::u16string_view text, const char* name) {
  const DecimalScan scan = ScanDecimal(text);
  if (!scan.has_digits) throw std::invalid_argument(name);
  Signed value = 0;
  if (!SignedValue(scan, value)) throw std::out_of_range(name);
  return value;
}

}  // namespace

std::uint32_t StrictUInt32(std::u16string_view text) {
  const DecimalScan scan = ScanDecimal(text);
  if (!scan.has_digits) throw std::invalid_argument("stoul");
  if (scan.overflow || scan.magnitude > std::numeric_limits<std::uint32_t>::max()) throw std::out_of_range("stoul");
  const auto value = static_cast<std::uint32_t>(scan.magnitude);
  return scan.negative ? static_cast<std::uint32_t>(0u - value) : value;
}

std::int32_t StrictInt32(std::u16string_view text) { return StrictSigned<std::int32_t>(text, "stoi"); }
std::int32_t Int32Or(std::u16string_view text, std::int32_t fallback) noexcept { return SignedOr(text, fallback); }
std::int64_t Int64Or(std::u16string_view text, std::int64_t fallback) noexcept { return SignedOr(text, fallback); }

std::int64_t StrictInt64(std::u16string_view text) { return StrictSigned<std::int64_t>(text, "stoll"); }

std::int64_t LeadingInt64(std::u16string_view text) {
  const DecimalScan scan = ScanDecimal(text);
  if (!scan.has_digits) return 0;
  std::int64_t value = 0;
  if (SignedValue(scan, value)) return value;
  return scan.negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace vtx
