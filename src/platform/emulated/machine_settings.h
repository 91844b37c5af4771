#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vtx::platform::emulated {

// A settings file of a machine: UTF-8 (or UTF-16 with its mark), one `Name=value` per line,
// names without regard to ASCII case, blank lines and lines starting with ';' or '#' ignored,
// blanks around names and values dropped. A later line for a name replaces the earlier. A line
// without '=', an empty name or a name the file does not know throws MachineError with the file
// and the line; so do the typed readers for a value of the wrong form.
class MachineSettings {
 public:
  // An empty set when the file does not exist.
  static MachineSettings Load(const std::filesystem::path& file, std::initializer_list<std::string_view> known);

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
