// DecodeSerialText on any text: the answer is printable ASCII, trimmed, never longer than the
// source, the same for the same input; a text of plain printable characters that is no hex
// text comes back as itself, trimmed.
#include <string>

#include "fingerprint/serial_text.h"
#include "fuzz_check.h"

namespace fp = vtx::fingerprint;

namespace {

bool IsHexOrBlank(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ' ' ||
         (c >= '\t' && c <= '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool swap = (data[0] & 1) != 0;
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out = "previous";
  fp::DecodeSerialText(source, swap, out);
  FUZZ_CHECK(out.size() <= source.size());
  for (char c : out) FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
  std::string trimmed = out;
  fp::TrimWhiteSpace(trimmed);
  FUZZ_CHECK(trimmed == out);
  std::string again;
  fp::DecodeSerialText(source, swap, again);
  FUZZ_CHECK(again == out);

  bool printable = !source.empty();
  bool hex_like = true;
  for (char c : source) {
    printable = printable && c >= 0x20 && c <= 0x7E;
    hex_like = hex_like && IsHexOrBlank(c);
  }
  if (printable && !hex_like && !swap) {
    std::string expected = source;
    fp::TrimWhiteSpace(expected);
    FUZZ_CHECK(out == expected);
  }
  return 0;
}
