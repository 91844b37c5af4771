// PercentEncode against a plain reference, decoding back to the input, and the query string
// against its pairs joined by hand. The input holds the pairs, key and value apart by byte 0x01,
// pairs apart by byte 0x02.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "translation/query_string.h"

namespace {

namespace ga = vtx::event_manager::google_analytics;

std::string Reference(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char character : text) {
    const auto c = static_cast<unsigned char>(character);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is never written
}

std::string Decode(std::string_view encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out += encoded[i];
      continue;
    }
    FUZZ_CHECK(i + 2 < encoded.size());
    const int high = HexValue(encoded[i + 1]);
    const int low = HexValue(encoded[i + 2]);
    FUZZ_CHECK(high >= 0 && low >= 0);
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string encoded = ga::PercentEncode(input);
  FUZZ_CHECK(encoded == Reference(input));
  FUZZ_CHECK(Decode(encoded) == input);
  for (char c : encoded) FUZZ_CHECK(c != '&' && c != '=' && c != '+' && c != ' ');

  ga::QueryParameters parameters;
  std::string expected;
  std::size_t start = 0;
  while (start <= size) {
    std::size_t end = input.find('\x02', start);
    if (end == std::string_view::npos) end = size;
    const std::string_view pair = input.substr(start, end - start);
    const std::size_t split = pair.find('\x01');
    const std::string_view key = pair.substr(0, split);
    const std::string_view value = split == std::string_view::npos ? std::string_view() : pair.substr(split + 1);
    parameters.emplace_back(std::string(key), std::string(value));
    if (!expected.empty() || parameters.size() > 1) expected += '&';
    expected += Reference(key) + "=" + Reference(value);
    start = end + 1;
  }
  FUZZ_CHECK(ga::EncodeQueryString(parameters) == expected);
  return 0;
}
