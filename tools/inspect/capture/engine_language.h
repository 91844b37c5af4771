#pragma once

#include <cstdint>
#include <optional>

namespace vtx::inspect::capture {

// The engine language as the module asks the product's settings library for it (loaded by its
// file name through the modules port, as the module loads it): the stored locale id, or nothing
// when the library is missing or leaves the module's default (1033) alone.
std::optional<std::int32_t> ReadEngineLanguage();

}  // namespace vtx::inspect::capture
