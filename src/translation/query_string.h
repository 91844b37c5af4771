#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtx::event_manager::google_analytics {

// The named parameters of one analytics hit, in the order they were appended. Keys and values
// are bytes (the hit's texts are UTF-8); keys may repeat.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// One text escaped for a query string: ASCII letters and digits and "-", ".", "_", "~" pass; every
// other byte becomes "%" and two upper-case hexadecimal digits, whatever the process locale.
std::string PercentEncode(std::string_view text);

// "key=value" pairs, each side escaped with PercentEncode, joined by "&", without a leading "?".
// Every pair contributes its "=", even when both sides are empty.
std::string EncodeQueryString(const QueryParameters& parameters);

namespace detail {

// The same by the portable loop alone, as processors without byte shuffles (SSSE3) encode: for
// the tests, which run every case both ways.
std::string PercentEncodePortably(std::string_view text);
std::string EncodeQueryStringPortably(const QueryParameters& parameters);

// Whether PercentEncode and EncodeQueryString take the byte shuffles in this process: so that a
// test can tell that the fast path is built in where the processor has it.
bool EncodesByShuffles();

}  // namespace detail

}  // namespace vtx::event_manager::google_analytics
