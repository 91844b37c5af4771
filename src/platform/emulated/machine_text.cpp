#include "platform/emulated/machine_text.h"

#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {

std::optional<std::u16string> DecodeMachineText(std::span<const std::uint8_t> bytes, std::string& reason) {
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    reason = "UTF-16 big-endian text is not supported; write UTF-16 little-endian or UTF-8";
    return std::nullopt;
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    if (bytes.size() % 2 != 0) {
      reason = "UTF-16 text with an odd number of bytes";
      return std::nullopt;
    }
    std::u16string text;
    text.reserve(bytes.size() / 2 - 1);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return text;
  }
  std::size_t start = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
  const auto* first = reinterpret_cast<const char*>(bytes.data());
  return portable::ToUtf16(std::string_view(first + start, bytes.size() - start));
}

std::vector<std::uint8_t> EncodeMachineText(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  if (!text.empty() && text.front() == u'\uFEFF') bytes = {0xEF, 0xBB, 0xBF};
  const std::string utf8 = portable::ToUtf8(text);
  bytes.insert(bytes.end(), utf8.begin(), utf8.end());
  return bytes;
}

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vtx::platform::emulated
