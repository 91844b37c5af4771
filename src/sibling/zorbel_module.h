#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gamification/event.h>
#include <gamification/interface_base.h>
#include <gamification/zorbel_event.h>

// The telemetry library of the product, event_manager_zorbel.dll: its module object and its one
// export, shared with that library. It builds on the public headers alone; the gamification
// module's translation takes the factory at run time, so the module loads without the library.

namespace vtx::event_manager::zorbel {

inline constexpr char16_t kLibraryName[] = u"event_manager_zorbel.dll";

// The library's module object. The declaration order is the slot order shared between
// libraries.
class IModule : public ModuleInterfaceBase {
 public:
  static constexpr std::int32_t kModuleIfcVersion = 5;

  virtual std::int32_t GetModuleIfcVersion() const = 0;  // slot 5
  // Telemetry events this library has made since it was loaded, and of those the ones still
  // alive; factory calls answered. For diagnostics only.
  virtual std::uint64_t GetEventsMade() const = 0;    // slot 6
  virtual std::uint64_t GetEventsAlive() const = 0;   // slot 7
  virtual std::uint64_t GetFactoryCalls() const = 0;  // slot 8
  // A telemetry event for the host event, at the client's event path `path`.
  virtual std::shared_ptr<zorbel_client::IZorbelEvent> CreateZorbelEvent(const std::shared_ptr<IEvent>& event,
                                                                         std::vector<std::int32_t> path) = 0;  // slot 9
};

namespace detail {

// The library's factory, vtx::event_manager::zorbel::detail::CreateModule(), by its exported
// (decorated) name.
inline constexpr char kCreateModuleSymbol[] = "_ZN3vtx13event_manager6zorbel6detail12CreateModuleEv";
using CreateModuleFunction = std::shared_ptr<IModule> (*)();

}  // namespace detail
}  // namespace vtx::event_manager::zorbel
