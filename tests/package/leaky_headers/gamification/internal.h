#pragma once

#include <string>

#include "frame/text_conversion.h"
