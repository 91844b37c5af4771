#pragma once

#include <gamification/missing.h>
