#pragma once

#include "platform/backends.h"
#include "platform/unique_resource.h"

namespace vtx::platform {

// Device, service and section handles, each closed through the port of the current backends
// that made it.

struct DeviceHandleTraits {
  using handle_type = DeviceHandle;
  static handle_type invalid() noexcept { return nullptr; }
  static void close(handle_type device) noexcept { Current().devices->CloseHandle(device); }
};
using OwnedDevice = unique_resource<DeviceHandleTraits>;

struct ServiceHandleTraits {
  using handle_type = ServiceHandle;
  static handle_type invalid() noexcept { return nullptr; }
  static void close(handle_type handle) noexcept { Current().services->CloseServiceHandle(handle); }
};
using OwnedService = unique_resource<ServiceHandleTraits>;

struct SectionHandleTraits {
  using handle_type = SectionHandle;
  static handle_type invalid() noexcept { return nullptr; }
  static void close(handle_type section) noexcept { Current().firmware->CloseSection(section); }
};
using OwnedSection = unique_resource<SectionHandleTraits>;

struct SectionViewTraits {
  using handle_type = SectionView;
  static handle_type invalid() noexcept { return nullptr; }
  static void close(handle_type view) noexcept { Current().firmware->UnmapViewOfSection(view); }
};
using OwnedSectionView = unique_resource<SectionViewTraits>;

}  // namespace vtx::platform
