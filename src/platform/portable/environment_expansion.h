#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vtx::platform::portable {

// A variable's value, or nothing when the environment does not define it.
using EnvironmentLookup = std::function<std::optional<std::u16string>(std::u16string_view name)>;

// Replaces every %NAME% of `text` by the variable's value, as ExpandEnvironmentStringsW does: a
// reference to an undefined variable (the empty name of "%%" among them) stays as it is, both
// percent signs included, and scanning goes on after it; a percent sign without a closing one
// stays too.
std::u16string ExpandEnvironmentReferences(std::u16string_view text, const EnvironmentLookup& lookup);

}  // namespace vtx::platform::portable
