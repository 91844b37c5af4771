#include <gamification/exceptions.h>

#include "frame/message_format.h"
#include "frame/text_conversion.h"

namespace vtx::exceptions::detail {

std::string base::Narrow(const char* format, std::va_list values) { return FormatNarrow(format, values); }

std::string base::Utf8(std::u16string_view message) { return to_narrow(message); }

std::string base::Wide(const char16_t* format, std::va_list values) { return to_narrow(FormatWide(format, values)); }

}  // namespace vtx::exceptions::detail
