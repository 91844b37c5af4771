#include "platform/emulated/identity_driver.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/device_layouts.h"
#include "platform/emulated/disk_requests.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/machine_settings.h"

namespace vtx::platform::emulated {

IdentityDriver IdentityDriver::Load(MachineFileReader& files) {
  IdentityDriver driver;
  const std::filesystem::path driver_folder = files.folder() / kIdentityDriverFolderName;
  std::error_code error;
  if (!std::filesystem::is_directory(driver_folder, error)) return driver;
  const MachineSettings settings =
      MachineSettings::Load(files, driver_folder / "service.txt", {"Service", "Start", "Probe"});
  if (const auto service = settings.Text("Service")) {
    if (*service != "installed" && *service != "missing") settings.Refuse("Service", "Service is installed or missing");
    driver.installed = *service == "installed";
  } else {
    driver.installed = true;
  }
  driver.start_result = settings.Number("Start", kErrorSuccess);
  if (const auto probe = settings.Text("Probe")) {
    if (*probe == "more-data") {
      driver.probe = Probe::kMoreData;
    } else if (*probe == "success") {
      driver.probe = Probe::kSuccess;
    } else {
      driver.probe = Probe::kError;
      driver.probe_error = settings.Number("Probe", 0);
      if (driver.probe_error == 0) settings.Refuse("Probe", "Probe is more-data, success or a non-zero error code");
    }
  }
  driver.reply = files.Read(driver_folder / "reply.bin").value_or(std::vector<std::uint8_t>());
  return driver;
}

Status IdentityDriver::Answer(std::uint8_t* output, std::uint32_t output_size, std::uint32_t& returned) const {
  returned = 0;
  if (output_size == kDriverProbeSize) {
    if (probe == Probe::kError) return probe_error;
    if (probe == Probe::kSuccess) {
      std::memset(output, 0, kDriverProbeSize);
      std::memcpy(output, reply.data(), std::min<std::size_t>(reply.size(), kDriverProbeSize));
      returned = kDriverProbeSize;
      return kErrorSuccess;
    }
  }
  return AnswerBytes(reply, output, output_size, returned);
}

}  // namespace vtx::platform::emulated
