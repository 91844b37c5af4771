#pragma once

#include <string>
#include <string_view>

namespace vtx::platform::portable {

// Whole-string forms of the portable codec, for backends that hand text to systems speaking
// UTF-8. Ill-formed input converts as the codec converts it (U+FFFD).
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// The text of a NUL-terminated wide string; a null pointer is the empty text.
std::u16string_view NulTerminated(const char16_t* text);

}  // namespace vtx::platform::portable
