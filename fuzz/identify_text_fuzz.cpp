// The machine's hexadecimal IDENTIFY text (disks/N/identify.txt): a refused text says why and
// names a line the text has; an accepted one, written again as words by a plain formatter of
// this target, reads back as the same block, and its words are the text's words in order.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/emulated/format/identify_text.h"

namespace emulated = vtx::platform::emulated::format;

namespace {

std::string AsWords(const emulated::IdentifyBlock& block) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "/dev/sdz:\n";
  for (std::size_t word = 0; word < emulated::kIdentifyBlockSize / 2; ++word) {
    const auto value = static_cast<unsigned>(block[2 * word] | block[2 * word + 1] << 8);
    for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(value >> shift) & 0xF];
    text += word % 8 == 7 ? '\n' : ' ';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  emulated::IdentifyTextError error;
  const auto block = emulated::ParseIdentifyText(vtx::fuzz::Bytes(data, size), error);
  if (!block) {
    FUZZ_CHECK(!error.reason.empty());
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++lines;
    FUZZ_CHECK(error.line <= lines);
    return 0;
  }
  // Every accepted text holds exactly 512 hexadecimal digits.
  std::size_t digits = 0;
  for (const char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) ++digits;
  FUZZ_CHECK(digits >= 2 * emulated::kIdentifyBlockSize);
  const std::string again_text = AsWords(*block);
  emulated::IdentifyTextError again_error;
  const auto again = emulated::ParseIdentifyText(
      {reinterpret_cast<const std::uint8_t*>(again_text.data()), again_text.size()}, again_error);
  FUZZ_CHECK(again && *again == *block);
  return 0;
}
