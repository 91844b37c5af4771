#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vtx::platform::portable {

// Whole-string forms of the portable codec, for backends that hand text to systems speaking
// UTF-8. Ill-formed input converts as the codec converts it (U+FFFD).
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0 when the bytes there
// are none (a stray or cut-short form, an overlong one, a surrogate, a value above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether every byte of `text` belongs to a well-formed UTF-8 sequence.
bool IsUtf8(std::string_view text);

// `text` with each byte that belongs to no well-formed UTF-8 sequence shown as "<byte 0xFF>",
// so that a message can name a host path that is no text.
std::string Utf8WithStrayBytesNamed(std::string_view text);

// The text of a NUL-terminated wide string; a null pointer is the empty text.
std::u16string_view NulTerminated(const char16_t* text);

}  // namespace vtx::platform::portable
