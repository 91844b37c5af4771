#include "platform/portable/environment_expansion.h"

namespace vtx::platform::portable {

std::u16string ExpandEnvironmentReferences(std::u16string_view text, const EnvironmentLookup& lookup) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find(u'%', position);
    if (open == std::u16string_view::npos) break;
    const std::size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(position, open - position));
    const std::u16string_view name = text.substr(open + 1, close - open - 1);
    const std::optional<std::u16string> value = name.empty() ? std::nullopt : lookup(name);
    if (value) {
      out.append(*value);
    } else {
      out.append(text.substr(open, close - open + 1));
    }
    position = close + 1;
  }
  out.append(text.substr(position));
  return out;
}

Status AnswerExpansion(const std::u16string& expanded, char16_t* destination, std::uint32_t size,
                       std::uint32_t& length) {
  const std::size_t needed = expanded.size() + 1;
  if (needed > 0xFFFFFFFFu) return kErrorInsufficientBuffer;
  if (destination != nullptr && needed <= size) {
    expanded.copy(destination, expanded.size());
    destination[expanded.size()] = 0;
  }
  length = static_cast<std::uint32_t>(needed);
  return kErrorSuccess;
}

}  // namespace vtx::platform::portable
