#pragma once

#include <nlohmann/json.hpp>

#include "install_state/setup_info.h"
#include "install_state/setup_info_report.h"

namespace vtx::inspect {

// The parameters a hit made now would carry, from the code the analytics translator runs on a
// record just collected (its identity, which reads the running version as the translator does,
// the language tag and the fixed texts): {"parameters": {KEY: {value, source, from}, ...},
// "update_parameters": {...}}. `source` is a word for programs ("state_file", "random", ...),
// `from` the same said for people; the value is null where the host or the event gives it.
// setup-info shows it and compare compares it.
nlohmann::ordered_json HitDocument(const provo::SetupInfo& info, const provo::SetupInfoReport& report);

}  // namespace vtx::inspect
