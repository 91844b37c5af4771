#include "platform/emulated/format/identity_driver.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/emulated/machine_settings.h"

namespace vtx::platform::emulated::format {
namespace {

constexpr char kServiceFileName[] = "service.txt";
constexpr char kReplyFileName[] = "reply.bin";

constexpr char kMoreData[] = "more-data";
constexpr char kSuccess[] = "success";

std::string ProbeText(const IdentityDriver& driver) {
  switch (driver.probe) {
    case IdentityDriver::Probe::kMoreData: return kMoreData;
    case IdentityDriver::Probe::kSuccess: return kSuccess;
    case IdentityDriver::Probe::kError: break;
  }
  return std::to_string(driver.probe_error);
}

}  // namespace

IdentityDriver ReadIdentityDriver(MachineFileReader& files) {
  IdentityDriver driver;
  const std::filesystem::path driver_folder = files.folder() / kIdentityDriverFolderName;
  std::error_code error;
  if (!std::filesystem::is_directory(driver_folder, error)) return driver;
  const MachineSettings settings =
      MachineSettings::Load(files, driver_folder / kServiceFileName, {"Service", "Start", "Probe"});
  if (const auto service = settings.Text("Service")) {
    if (*service != "installed" && *service != "missing") settings.Refuse("Service", "Service is installed or missing");
    driver.installed = *service == "installed";
  } else {
    driver.installed = true;
  }
  driver.start_result = settings.Number("Start", kErrorSuccess);
  if (const auto probe = settings.Text("Probe")) {
    if (*probe == kMoreData) {
      driver.probe = IdentityDriver::Probe::kMoreData;
    } else if (*probe == kSuccess) {
      driver.probe = IdentityDriver::Probe::kSuccess;
    } else {
      driver.probe = IdentityDriver::Probe::kError;
      driver.probe_error = settings.Number("Probe", 0);
      if (driver.probe_error == 0) settings.Refuse("Probe", "Probe is more-data, success or a non-zero error code");
    }
  }
  driver.reply = files.Read(driver_folder / kReplyFileName).value_or(std::vector<std::uint8_t>());
  return driver;
}

FolderEntries WriteIdentityDriver(const IdentityDriver& driver) {
  if (driver == IdentityDriver()) return {};
  const std::string folder = "identity-driver/";
  const std::string service = std::string("Service=") + (driver.installed ? "installed" : "missing") +
                              "\nStart=" + std::to_string(driver.start_result) + "\nProbe=" + ProbeText(driver) + "\n";
  FolderEntries entries = {
      {folder + kServiceFileName, false, std::vector<std::uint8_t>(service.begin(), service.end())}};
  if (!driver.reply.empty()) entries.push_back({folder + kReplyFileName, false, driver.reply});
  return entries;
}

}  // namespace vtx::platform::emulated::format
