#pragma once

#include <cstdint>
#include <string_view>

namespace vtx {

// Decimal text to numbers, the way the configuration readers convert values. Every conversion
// skips leading white space (tab, line feed, vertical tab, form feed, carriage return, blank),
// takes an optional sign and reads digits up to the first character that is not one; what
// follows the digits is ignored, so "12abc" is 12.
//
// The strict conversions throw std::invalid_argument when no digit is read and
// std::out_of_range when the value does not fit the result.

// A leading minus negates modulo 2^32 ("-1" is 4294967295); the digits themselves must fit in 32
// bits.
std::uint32_t StrictUInt32(std::u16string_view text);
std::int32_t StrictInt32(std::u16string_view text);
std::int64_t StrictInt64(std::u16string_view text);

// The strict conversions without the exceptions: `fallback` when they would throw.
std::int32_t Int32Or(std::u16string_view text, std::int32_t fallback) noexcept;
std::int64_t Int64Or(std::u16string_view text, std::int64_t fallback) noexcept;

// Never throws: 0 when no digit is read, the nearest limit when the value does not fit.
std::int64_t LeadingInt64(std::u16string_view text);

}  // namespace vtx
