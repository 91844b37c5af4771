#pragma once

#include <cstdint>
#include <optional>

namespace vtx::inspect::capture {

// What the product's settings library answered for the engine language, asked as the module
// asks (loaded by its file name through the modules port, as the module loads it).
struct EngineLanguage {
  std::uint32_t answer = 0;              // GetProperty's answer (0 found, 1168 no such property...)
  std::optional<std::int32_t> language;  // the locale id, when the call set one
};

// Nothing when the library is missing.
std::optional<EngineLanguage> ReadEngineLanguage();

}  // namespace vtx::inspect::capture
