#pragma once

#include <gamification/sound.h>

// Uses std::string without including <string>.
inline bool IsEmpty(const std::string& text) { return text.empty(); }
