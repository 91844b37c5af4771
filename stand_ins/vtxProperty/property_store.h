#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/emulated/format/settings_store.h"

namespace vtx::settings::stand_in {

// The store's file name inside the machine folder.
inline constexpr const char* kStoreFileName = platform::emulated::format::kSettingsStoreFileName;
// The environment setting that names the machine folder, shared with the host's --machine.
inline constexpr char kMachineSetting[] = "GAMIFICATION_MACHINE";

// What the store says about one property.
enum class Lookup { kFound, kStoreMissing, kPropertyMissing, kInvalid };

struct PropertyValue {
  Lookup lookup = Lookup::kStoreMissing;
  std::int32_t value = 0;
};

// Finds `name` (UTF-8) in the text of a store: lines "name = integer", UTF-8; blanks and tabs
// around name and value are dropped; lines starting with "#" or without "=" are ignored; the
// last line of a name wins. The integer is decimal with an optional sign and must fit in 32
// bits, or the property is kInvalid.
PropertyValue FindProperty(std::string_view store_text, std::string_view name);

using StoreClock = std::chrono::steady_clock;

// The store's text, read from the machine folder; nothing when the setting or the file is
// missing. Each thread (on Windows the process, under a lock) keeps what it found last and
// answers it again, without a system call, until `interval` has passed since it last looked at
// the file, `now` being the time of this call; another machine folder is looked at at once. A
// file changed, replaced or removed is therefore seen by the first call `interval` after the
// change or later; an interval of zero looks on every call. On Linux a look checks the file's
// status and reads it again only when the status says the text may differ. The answer views
// `buffer` or the kept text and stays valid until this thread's next call.
std::optional<std::string_view> ReadStore(std::string& buffer, StoreClock::time_point now,
                                          StoreClock::duration interval);

// The same at the steady clock's time now, with the interval the environment names
// (RecheckInterval).
std::optional<std::string_view> ReadStore(std::string& buffer);

}  // namespace vtx::settings::stand_in
