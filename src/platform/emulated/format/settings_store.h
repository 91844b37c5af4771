#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated::format {

// The product's settings store in the machine folder, which the stand-in settings library reads
// on every call (docs/settings_library.md).
inline constexpr char kSettingsStoreFileName[] = "settings.txt";

struct StoreSetting {
  std::u16string name;
  std::u16string value;

  friend bool operator==(const StoreSetting&, const StoreSetting&) = default;
};

// settings.txt: Name=value lines by the key=value rule of the machine's text files
// (docs/machine.md, "The text files' key=value lines"), in UTF-8 alone, which is all the settings
// library reads: in a UTF-16 store it would find no setting, and the module would fall back to
// its defaults without a word. The comments say what the store stands for (a capture's note);
// the settings come in the order of their lines.
struct SettingsStore {
  std::vector<std::u16string> comments;  // each comment line's text, without its ';' or '#'
  std::vector<StoreSetting> settings;

  friend bool operator==(const SettingsStore&, const SettingsStore&) = default;
};

// The machine's store, nothing without the file. One in UTF-16, or with a line the key=value
// rule refuses, throws MachineError with the file (and line), so that a mistake there is named
// when the machine loads instead of reading as a missing store or a missing setting.
std::optional<SettingsStore> ReadSettingsStore(MachineFileReader& files);

// settings.txt in UTF-8 (EncodeMachineText): the comments first, each as "; TEXT", then the
// settings, lines ending in a line feed; no entry for no store. Blanks around a name, a value or
// a comment, a name holding "=" or starting with ";" or "#", line ends and lone surrogates
// cannot be written.
FolderEntries WriteSettingsStore(const std::optional<SettingsStore>& store);

}  // namespace vtx::platform::emulated::format
