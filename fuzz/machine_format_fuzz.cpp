// The machine format's kinds, a file of a kind by a row of kKinds (the input's first byte picks
// it, the rest is the file): a file the kind's reader takes is written again by its writer, and
// what the writer made reads back as the same value, whatever the file held. A reader refuses
// only with MachineError.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "platform/emulated/format/devices.h"
#include "platform/emulated/format/disks.h"
#include "platform/emulated/format/environment_text.h"
#include "platform/emulated/format/firmware.h"
#include "platform/emulated/format/identity_driver.h"
#include "platform/emulated/format/registry_export.h"
#include "platform/emulated/format/settings_store.h"
#include "platform/emulated/format/system_text.h"
#include "platform/emulated/machine_error.h"
#include "platform/emulated/machine_file.h"

namespace {

namespace emulated = vtx::platform::emulated;
namespace format = emulated::format;
namespace fs = std::filesystem;

// A folder of its own for the run, emptied before each input and removed when the run ends.
class RunFolder {
 public:
  RunFolder() {
    std::string name = (fs::temp_directory_path() / "machine_format_fuzz.XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr);
    path_ = name;
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Folder() {
  static const RunFolder folder;
  return folder.path();
}

void Put(const fs::path& folder, const format::FolderEntries& entries) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const format::FolderEntry& entry : entries) {
    const fs::path path = folder / fs::u8path(entry.path);
    if (entry.folder) {
      fs::create_directories(path);
      continue;
    }
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(entry.bytes.data()), static_cast<std::streamsize>(entry.bytes.size()));
    FUZZ_CHECK(out.good());
  }
}

template <typename Value, Value (*Read)(emulated::MachineFileReader&), format::FolderEntries (*Write)(const Value&)>
void RoundTrips(const char* file, std::span<const std::uint8_t> bytes) {
  const fs::path folder = Folder() / "machine";
  Put(folder, {{file, false, {bytes.begin(), bytes.end()}}});
  Value value;
  try {
    emulated::MachineFileReader files(folder);
    value = Read(files);
  } catch (const emulated::MachineError&) {
    return;
  }
  Put(folder, Write(value));
  emulated::MachineFileReader files(folder);
  FUZZ_CHECK(Read(files) == value);
}

// The disks' reader also answers warnings, which play no part in the value.
format::Disks ReadDisksWithoutWarnings(emulated::MachineFileReader& files) {
  std::vector<emulated::MachineWarning> warnings;
  return format::ReadDisks(files, warnings);
}

struct Kind {
  const char* file;  // below the machine folder
  void (*round_trips)(const char* file, std::span<const std::uint8_t> bytes);
  bool text = false;  // read by the rule of the machine's UTF-8 text files
};

// Text that is no UTF-16 reads the same as UTF-8 with U+FFFD: every kind's writer writes what
// its reader read from UTF-8, and lone surrogates from a UTF-16 file are what the text kinds'
// writers cannot hold (only the registry's writes UTF-16).
constexpr auto kDisks = RoundTrips<format::Disks, ReadDisksWithoutWarnings, format::WriteDisks>;
constexpr auto kDevices = RoundTrips<format::Devices, format::ReadDevices, format::WriteDevices>;
constexpr auto kFirmware = RoundTrips<format::Firmware, format::ReadFirmware, format::WriteFirmware>;
constexpr auto kIdentityDriver =
    RoundTrips<format::IdentityDriver, format::ReadIdentityDriver, format::WriteIdentityDriver>;

const Kind kKinds[] = {
    {"registry.reg", RoundTrips<format::RegistryExport, format::ReadRegistry, format::WriteRegistry>},
    {"environment.txt", RoundTrips<format::EnvironmentText, format::ReadEnvironmentText, format::WriteEnvironmentText>,
     true},
    {"system.txt", RoundTrips<format::SystemText, format::ReadSystemText, format::WriteSystemText>, true},
    {"settings.txt",
     RoundTrips<std::optional<format::SettingsStore>, format::ReadSettingsStore, format::WriteSettingsStore>, true},
    {"disks/0/identify.bin", kDisks},
    {"disks/0/identify.txt", kDisks, true},
    {"disks/0/serial.txt", kDisks, true},
    {"disks/0/descriptor.bin", kDisks},
    {"devices/Scsi0/4D008.bin", kDevices},
    {"devices/Scsi0/4D008.error", kDevices, true},
    {"devices/PhysicalDrive0/open.error", kDevices, true},
    {"firmware/smbios.bin", kFirmware},
    {"firmware/physical-memory.bin", kFirmware},
    {"firmware/smbios_entry_point", kFirmware},
    {"identity-driver/service.txt", kIdentityDriver, true},
    {"identity-driver/reply.bin", kIdentityDriver},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t row = data[0] % std::size(kKinds);
  const Kind& kind = kKinds[row];
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  const bool utf16 = file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE;
  if (utf16 && kind.text) return 0;
  kind.round_trips(kind.file, file);
  return 0;
}
