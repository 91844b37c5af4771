#pragma once

#include <cstdint>

inline constexpr std::int32_t kSound = 1;
