// registry.reg: each key the module opened with the values it read from it, in the order of
// their names, as the machine format's registry writer puts them.

#include "machine_files.h"
#include "platform/emulated/format/registry_export.h"

namespace vtx::inspect::capture {

namespace format = platform::emulated::format;

std::vector<MachineFile> RegistryFiles(const Recording& recording) {
  format::RegistryExport exports;
  for (const auto& [index, key] : recording.registry) {
    format::RegistryExportKey& written = exports.keys.emplace_back(format::RegistryExportKey{key.path, {}});
    for (const auto& [name, value] : key.values) written.values.push_back({value.name, value.type, value.data});
  }
  return format::WriteRegistry(exports);
}

}  // namespace vtx::inspect::capture
