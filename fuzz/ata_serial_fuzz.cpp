// ExtractAtaSerial against a plain reading of the block: bytes 20 to 39, each pair exchanged,
// up to the first zero, without white space at either end.
#include <string>

#include "fingerprint/serial_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string expected;
  if (size >= 40) {
    for (std::size_t i = 20; i < 40; i += 2) {
      expected += static_cast<char>(data[i + 1]);
      expected += static_cast<char>(data[i]);
    }
    expected = expected.substr(0, expected.find('\0'));
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!expected.empty() && blank(expected.back())) expected.pop_back();
    std::size_t first = 0;
    while (first < expected.size() && blank(expected[first])) ++first;
    expected.erase(0, first);
  }
  std::string out = "previous";
  vtx::fingerprint::ExtractAtaSerial(vtx::fuzz::Bytes(data, size), out);
  FUZZ_CHECK(out == expected);
  return 0;
}
