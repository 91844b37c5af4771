#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/emulated/machine_file.h"

namespace vtx::platform::emulated {

// The settings of a machine text file, by the key=value rule of every such file
// (platform/portable/key_value_line.h): `each` gets the line number, name and value of each
// setting in order. A line without '=' or with an empty name throws MachineError with the file
// and the line.
void ReadSettingLines(const std::filesystem::path& file, std::u16string_view text,
                      const std::function<void(std::size_t, std::u16string_view, std::u16string_view)>& each);

// A settings file of a machine: UTF-8 (or UTF-16 with its mark), its lines read as
// ReadSettingLines does. A later line for a name replaces the earlier. A name the file does not
// know throws MachineError with the file and the line; so do the typed readers for a value of
// the wrong form.
class MachineSettings {
 public:
  // An empty set when the file does not exist.
  static MachineSettings Load(MachineFileReader& files, const std::filesystem::path& file,
                              std::initializer_list<std::string_view> known);

  [[nodiscard]] bool Has(std::string_view name) const;
  [[nodiscard]] std::optional<std::string> Text(std::string_view name) const;
  // "yes"/"no" (also "true"/"false", "1"/"0").
  [[nodiscard]] bool Flag(std::string_view name, bool absent) const;
  // Decimal, or hexadecimal after "0x".
  [[nodiscard]] std::uint32_t Number(std::string_view name, std::uint32_t absent) const;

  // Throws MachineError for the named setting's line.
  [[noreturn]] void Refuse(std::string_view name, const std::string& reason) const;

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  struct Entry {
    std::string value;
    std::size_t line = 0;
  };
  std::filesystem::path file_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// "5.1", "6.1.7601", "10.0.19045": the GetVersion answer of that version (major in the low byte,
// minor in the next, the build in the high word). Nothing for another form.
std::optional<std::uint32_t> ParseWindowsVersion(std::string_view text);

}  // namespace vtx::platform::emulated
