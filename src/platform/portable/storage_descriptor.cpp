#include "platform/portable/storage_descriptor.h"

#include <algorithm>

#include "platform/portable/little_endian.h"

namespace vtx::platform::portable {

std::vector<std::uint8_t> StorageDescriptorAround(std::string_view serial, std::uint32_t bus_type) {
  // Sized once: the header, then the serial and its zero byte when there is one.
  std::vector<std::uint8_t> descriptor(kDescriptorHeaderSize + (serial.empty() ? 0 : serial.size() + 1));
  WriteLittleEndian32(descriptor, kDescriptorVersion, kDescriptorHeaderSize);
  WriteLittleEndian32(descriptor, kDescriptorBusType, bus_type);
  if (!serial.empty()) {
    WriteLittleEndian32(descriptor, kDescriptorSerialOffset, kDescriptorHeaderSize);
    std::copy(serial.begin(), serial.end(), descriptor.begin() + kDescriptorHeaderSize);
  }
  WriteLittleEndian32(descriptor, kDescriptorSize, static_cast<std::uint32_t>(descriptor.size()));
  return descriptor;
}

}  // namespace vtx::platform::portable
