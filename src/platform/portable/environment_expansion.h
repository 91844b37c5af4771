#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error_codes.h"

namespace vtx::platform::portable {

// A variable's value, or nothing when the environment does not define it.
using EnvironmentLookup = std::function<std::optional<std::u16string>(std::u16string_view name)>;

// Replaces every %NAME% of `text` by the variable's value, as ExpandEnvironmentStringsW does: a
// reference to an undefined variable (the empty name of "%%" among them) stays as it is, both
// percent signs included, and scanning goes on after it; a percent sign without a closing one
// stays too.
std::u16string ExpandEnvironmentReferences(std::u16string_view text, const EnvironmentLookup& lookup);

// Hands an expansion back as ExpandEnvironmentStringsW does: `length` is the characters of the
// whole result with its NUL; `destination` receives it only when `size` is large enough.
Status AnswerExpansion(const std::u16string& expanded, char16_t* destination, std::uint32_t size,
                       std::uint32_t& length);

}  // namespace vtx::platform::portable
