#include "frame/exceptions.h"

#include "frame/text_conversion.h"

namespace vtx::exceptions::detail {

std::string NarrowMessage(const std::u16string& message) { return to_narrow(message); }

}  // namespace vtx::exceptions::detail
