#pragma once

// The product's settings library as this module binds to it, shared with the stand-in that
// plays it in tests and on Linux, so that both sides name the same function.

#include <cstdint>

#if defined(VTX_SETTINGS_BUILDING_LIBRARY)
#if defined(_WIN32)
#define VTX_SETTINGS_API __declspec(dllexport)
#else
#define VTX_SETTINGS_API __attribute__((visibility("default")))
#endif
#else
#define VTX_SETTINGS_API
#endif

namespace vtx::settings {

inline constexpr char16_t kLibraryName[] = u"vtxProperty.dll";

// The property that holds the engine language, a Windows locale id.
inline constexpr char16_t kEngineLanguageProperty[] = u"vantorcfg://vantor5/Languages/Engine";

// GetProperty's exported name, decorated as the Itanium C++ ABI decorates the declaration below
// (both toolchains of this project use it).
inline constexpr char kGetPropertySymbol[] = "_ZN3vtx8settings11GetPropertyEPKDsPi";

// Reads the integer property at the NUL-terminated path `name` into `*value`. `*value` is left
// untouched unless the answer is kPropertyFound; the other answers only say why.
VTX_SETTINGS_API std::uint32_t GetProperty(const char16_t* name, std::int32_t* value);

using GetPropertyFunction = std::uint32_t (*)(const char16_t* name, std::int32_t* value);

inline constexpr std::uint32_t kPropertyFound = 0;
inline constexpr std::uint32_t kStoreMissing = 2;        // no store, or it cannot be read
inline constexpr std::uint32_t kPropertyInvalid = 13;    // the stored value is not an integer
inline constexpr std::uint32_t kInvalidArgument = 87;    // a null name or value
inline constexpr std::uint32_t kPropertyMissing = 1168;  // the store has no such property

}  // namespace vtx::settings
