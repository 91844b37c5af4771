#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/device_layouts.h"

namespace vtx::platform::portable {

// The STORAGE_DEVICE_DESCRIPTOR a disk answers IOCTL_STORAGE_QUERY_PROPERTY with
// (platform/device_layouts.h): the header with `bus_type` (one of kBusType...), then the serial
// text and its zero byte, which the header points at when there is a serial.
std::vector<std::uint8_t> StorageDescriptorAround(std::string_view serial, std::uint32_t bus_type);

}  // namespace vtx::platform::portable
