#pragma once

#include <cstdint>

namespace vtx::platform {

// The device requests the module sends, as DeviceIoControl numbers them.
inline constexpr std::uint32_t kIoctlStorageQueryProperty = 0x002D1400;
inline constexpr std::uint32_t kIoctlStorageGetDeviceNumber = 0x002D1080;
inline constexpr std::uint32_t kSmartGetVersion = 0x00074080;
inline constexpr std::uint32_t kSmartRcvDriveData = 0x0007C088;
inline constexpr std::uint32_t kIoctlScsiMiniport = 0x0004D008;
// The miniport's own code inside an SRB_IO_CONTROL: IDENTIFY through the SCSI disk miniport.
inline constexpr std::uint32_t kIoctlScsiMiniportIdentify = 0x001B0501;
// The product's identity driver: device type 0x6000, function 0x601, buffered, read access.
inline constexpr std::uint32_t kIoctlIdentityDriverSmbios = 0x60005804;

// ATA commands in the SMART requests' command register.
inline constexpr std::uint8_t kAtaIdentifyDevice = 0xEC;
inline constexpr std::uint8_t kAtaIdentifyPacketDevice = 0xA1;

}  // namespace vtx::platform
