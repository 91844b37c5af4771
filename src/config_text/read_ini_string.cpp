#include "config_text/read_ini_string.h"

#include "config_text/ini_document.h"
#include "platform/last_error.h"

namespace vtx {

std::u16string ReadIniString(const std::u16string& path, std::u16string_view section, std::u16string_view key,
                             std::u16string_view fallback) {
  platform::SetLastError(platform::kErrorSuccess);
  IniDocument document;
  if (!document.Load(path)) return std::u16string(fallback);
  return document.Section(section).GetString(key, fallback);
}

}  // namespace vtx
