#pragma once

#include <string>

#include "config_text/ini_document.h"
#include "frame/text_conversion.h"

namespace vtx::test {

// A document as text, for comparing whole documents: each section as "[outer.inner]" followed by
// its "key=value" lines, in map order, depth first.
inline std::string DumpIni(const IniDocument& document, const std::string& path = std::string(), bool top = true) {
  std::string out;
  for (const auto& [key, value] : document.values) out += to_narrow(key) + "=" + to_narrow(value) + "\n";
  for (const auto& [name, section] : document.sections) {
    const std::string section_path = top ? to_narrow(name) : path + "." + to_narrow(name);
    out += "[" + section_path + "]\n" + DumpIni(section, section_path, false);
  }
  return out;
}

inline std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace vtx::test
