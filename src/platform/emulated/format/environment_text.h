#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated::format {

inline constexpr char16_t kEnvironmentFileName[] = u"environment.txt";

struct EnvironmentVariable {
  std::u16string name;
  std::u16string value;

  friend bool operator==(const EnvironmentVariable&, const EnvironmentVariable&) = default;
};

// environment.txt: the machine's environment variables, exactly these and no others, one
// NAME=value a line by the key=value rule of the machine's text files (docs/machine.md, "The
// text files' key=value lines"; platform/portable/key_value_line.h), UTF-8 or UTF-16
// little-endian with its byte-order mark. The variables come in the order of their lines; of
// two for one name (compared without regard to ASCII case) the later counts.
struct EnvironmentText {
  std::vector<EnvironmentVariable> variables;

  friend bool operator==(const EnvironmentText&, const EnvironmentText&) = default;
};

struct EnvironmentFileError {
  std::size_t line = 0;
  std::string reason;
};

// Adds the variables of the file's bytes to `into`; a line without "=" or with an empty name
// is refused with its line.
std::optional<EnvironmentFileError> ParseEnvironmentText(std::span<const std::uint8_t> bytes, EnvironmentText& into);

// The machine's environment.txt; none without the file. A malformed one throws MachineError.
EnvironmentText ReadEnvironmentText(MachineFileReader& files);

// environment.txt in UTF-8 (EncodeMachineText), lines ending in a line feed; no entry without
// variables. A name holding "=" or starting with ";" or "#", blanks around a name or a value,
// line ends and lone surrogates cannot be written.
FolderEntries WriteEnvironmentText(const EnvironmentText& environment);

}  // namespace vtx::platform::emulated::format
