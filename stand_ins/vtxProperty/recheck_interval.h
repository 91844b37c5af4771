#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace vtx::settings::stand_in {

// How long a thread answers from the store it read last before it looks at the file again: the
// language is asked for on every hit, and looking costs a system call or more each time.
inline constexpr std::chrono::milliseconds kDefaultRecheckInterval{1000};
// The environment setting that changes it: milliseconds, decimal; 0 looks at the file on every
// call.
inline constexpr char kRecheckSetting[] = "GAMIFICATION_SETTINGS_RECHECK_MS";
// The longest interval the setting may name (a day); beyond it the default holds.
inline constexpr std::chrono::milliseconds kLongestRecheckInterval{24 * 60 * 60 * 1000};

// The interval a setting's text names: decimal digits only, at most kLongestRecheckInterval;
// nothing (no setting), or any other text, is kDefaultRecheckInterval.
std::chrono::milliseconds RecheckIntervalOf(std::optional<std::string_view> setting);

// The interval this process's environment names now.
std::chrono::milliseconds RecheckInterval();

}  // namespace vtx::settings::stand_in
