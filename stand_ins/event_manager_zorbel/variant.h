#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gamification/interface_base.h>
#include <gamification/zorbel_event.h>

#include "sibling/zorbel_module.h"

namespace vtx::event_manager::zorbel::detail {

// How this library misbehaves, for the failure tests of the libraries that use it. Chosen by the
// environment setting kVariantSetting, read once per process: a comma-separated list of
// NAME=VALUE, for example "module-version=4" or "build-configuration=1,create-event=throw".
//
//   build-configuration=N   the module's GetBuildConfiguration (2, release)
//   base-version=N          the module's GetBaseIfcVersion (1)
//   ifc-version=N           the module's GetIfcVersion (2)
//   module-version=N        the module's GetModuleIfcVersion (5)
//   event-base-version=N    the telemetry event's GetBaseIfcVersion (1)
//   event-version=N         the telemetry event's GetIfcVersion (1)
//   factory=throw|null      the factory throws std::runtime_error, or answers nothing
//   create-event=throw|null CreateZorbelEvent throws exceptions::error kCreateEventErrorCode
//                           with kCreateEventErrorMessage, or answers nothing
inline constexpr char kVariantSetting[] = "EVENT_MANAGER_ZORBEL_VARIANT";

inline constexpr std::int32_t kCreateEventErrorCode = 1359;
inline constexpr char kCreateEventErrorMessage[] = "The telemetry client refused the event.";
inline constexpr char kFactoryErrorMessage[] = "The telemetry client could not start.";

enum class Failure { kNone, kThrow, kNull };

struct Variant {
  std::int32_t build_configuration = kReleaseBuildConfiguration;
  std::int32_t base_version = InterfaceBase::kBaseIfcVersion;
  std::int32_t ifc_version = ModuleInterfaceBase::kIfcVersion;
  std::int32_t module_version = IModule::kModuleIfcVersion;
  std::int32_t event_base_version = InterfaceBase::kBaseIfcVersion;
  std::int32_t event_version = zorbel_client::IZorbelEvent::kIfcVersion;
  Failure factory = Failure::kNone;
  Failure create_event = Failure::kNone;
};

// The variant a setting describes; an empty one is the well-behaved library. Throws
// std::invalid_argument naming what it cannot read.
Variant ParseVariant(std::string_view setting);

// This process's variant. A setting that cannot be read makes every call throw its error.
const Variant& CurrentVariant();

}  // namespace vtx::event_manager::zorbel::detail
