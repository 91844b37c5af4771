#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::platform::emulated {

// The text of a machine file: UTF-16 little-endian when it starts with that byte-order mark (as
// the registry editor writes its exports), otherwise UTF-8 with or without a byte-order mark.
// Ill-formed sequences become U+FFFD. Nothing when the bytes cannot be text of either kind (a
// UTF-16 file of an odd length, or one marked big-endian); `reason` then says why.
std::optional<std::u16string> DecodeMachineText(std::span<const std::uint8_t> bytes, std::string& reason);

// A text as the bytes of a machine file in UTF-8, which DecodeMachineText reads back as the same
// text: with a byte-order mark before it when the text itself starts with one (U+FEFF), which
// the reader would otherwise take away. Lone surrogates have no UTF-8 and become U+FFFD.
std::vector<std::uint8_t> EncodeMachineText(std::u16string_view text);

// The lines of a text, without their ends (CR LF, LF or a lone CR). A text that ends with a line
// end has no empty last line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// Without the blanks and tabs at either end.
std::u16string_view TrimBlanks(std::u16string_view text);

}  // namespace vtx::platform::emulated
