#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vtx::platform::portable {

// STORAGE_DEVICE_DESCRIPTOR's bus types, as a port driver reports them at byte 28.
inline constexpr std::uint32_t kBusTypeUnknown = 0;
inline constexpr std::uint32_t kBusTypeAta = 3;
inline constexpr std::uint32_t kBusTypeSata = 11;
inline constexpr std::uint32_t kBusTypeNvme = 17;

// The STORAGE_DEVICE_DESCRIPTOR a disk answers IOCTL_STORAGE_QUERY_PROPERTY with: version and size
// at 0 and 4, the serial number offset at 24 (0 without a serial), the bus type at 28, then the
// serial text and its zero byte after the 40-byte header.
std::vector<std::uint8_t> StorageDescriptorAround(std::string_view serial, std::uint32_t bus_type);

}  // namespace vtx::platform::portable
