#pragma once

// Everything a host of the module uses: the two factories and the module object they answer,
// both translators, the host's event interface and what the translators answer, the exceptions.

#include <gamification/event.h>
#include <gamification/event_kind.h>
#include <gamification/event_parameter.h>
#include <gamification/exceptions.h>
#include <gamification/exports.h>
#include <gamification/ga_translator_interface.h>
#include <gamification/interface_base.h>
#include <gamification/module.h>
#include <gamification/translation_result.h>
#include <gamification/zorbel_event.h>
#include <gamification/zorbel_translator_interface.h>
