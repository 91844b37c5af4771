#pragma once

// The telemetry library inside a test program: a modules port that serves the library's factory
// when the library is "present", and the module object and events it makes, with answers a test
// sets. Module queries for messages go to the real system, so messages name real files.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "sibling/zorbel_module.h"

namespace vtx::fakes {

// The getters answer from public fields, so a test can change an event after it was made. GetPath
// and GetFields return references into the event and hold only as long as it lives.
class FakeZorbelEvent final : public zorbel_client::IZorbelEvent {
 public:
  FakeZorbelEvent(std::vector<std::int32_t> event_path, zorbel_client::EventOrigin event_origin)
      : path(std::move(event_path)), origin(event_origin) {}

  std::int32_t GetBaseIfcVersion() const override { return base_version; }
  const void* GetModuleAddress() const override { return nullptr; }
  std::int32_t GetIfcVersion() const override { return ifc_version; }
  const std::vector<std::int32_t>& GetPath() const override { return path; }
  zorbel_client::EventOrigin GetOrigin() const override { return origin; }
  const zorbel_client::EventFields& GetFields() const override { return fields; }

  std::vector<std::int32_t> path;
  zorbel_client::EventOrigin origin;
  zorbel_client::EventFields fields;
  std::int32_t base_version = 1;
  std::int32_t ifc_version = 1;
};

class FakeZorbelModule final : public event_manager::zorbel::IModule {
 public:
  using Create = std::function<std::shared_ptr<zorbel_client::IZorbelEvent>(
      const std::shared_ptr<event_manager::IEvent>&, std::vector<std::int32_t>)>;

  // The three version getters share one counter, which is mutable because they are const.
  // GetBuildConfiguration is not counted.
  std::int32_t GetBaseIfcVersion() const override {
    ++version_queries;
    return base_version;
  }
  const void* GetModuleAddress() const override { return nullptr; }
  std::int32_t GetIfcVersion() const override {
    ++version_queries;
    return ifc_version;
  }
  std::int32_t GetBuildConfiguration() const override { return build_configuration; }
  std::int32_t GetModuleIfcVersion() const override {
    ++version_queries;
    return module_version;
  }
  std::uint64_t GetEventsMade() const override { return events_made; }
  std::uint64_t GetEventsAlive() const override { return 0; }
  std::uint64_t GetFactoryCalls() const override { return 0; }
  // The call is counted before anything is made, so a `create` that throws or returns null still
  // raises events_made. When `create` is set it replaces the default entirely; otherwise the event
  // is dereferenced for its kind and sequence number and must not be null.
  std::shared_ptr<zorbel_client::IZorbelEvent> CreateZorbelEvent(const std::shared_ptr<event_manager::IEvent>& event,
                                                                 std::vector<std::int32_t> path) override {
    ++events_made;
    if (create) return create(event, std::move(path));
    const event_manager::EventKind kind = event->GetKind();
    return std::make_shared<FakeZorbelEvent>(
        std::move(path), zorbel_client::EventOrigin{kind.group, kind.subgroup, kind.id, event->GetSequenceNumber()});
  }

  // These four defaults equal the ones variant_test.cpp expects from an empty variant text; keep
  // the two in step.
  std::int32_t base_version = 1;
  std::int32_t ifc_version = 2;
  std::int32_t build_configuration = 2;
  std::int32_t module_version = 5;
  Create create;
  mutable std::atomic<int> version_queries{0};
  std::atomic<std::uint64_t> events_made{0};
};

// The library as the system would show it. One at a time per process.
class FakeTelemetryLibrary final : public platform::ModulesPort {
 public:
  enum class Factory { kAnswers, kThrows, kAnswersNothing };

  // Registers the object for ServeFactory. The destructor clears the pointer whichever fake is
  // registered, so the lifetimes of two fakes must not overlap.
  FakeTelemetryLibrary() { active() = this; }
  ~FakeTelemetryLibrary() override { active() = nullptr; }
  // The address of this object serves as module handle and as the registered pointer, so a copy
  // would answer to neither.
  FakeTelemetryLibrary(const FakeTelemetryLibrary&) = delete;
  FakeTelemetryLibrary& operator=(const FakeTelemetryLibrary&) = delete;

  platform::Status GetModuleHandleExW(std::uint32_t flags, const void* address,
                                      platform::ModuleHandle& handle) override {
    return platform::RealBackends().modules->GetModuleHandleExW(flags, address, handle);
  }
  platform::Status GetModuleFileNameA(platform::ModuleHandle handle, char* buffer, std::uint32_t size,
                                      std::uint32_t& length) override {
    return platform::RealBackends().modules->GetModuleFileNameA(handle, buffer, size, length);
  }
  platform::Status GetModuleFileNameW(platform::ModuleHandle handle, char16_t* buffer, std::uint32_t size,
                                      std::uint32_t& length) override {
    return platform::RealBackends().modules->GetModuleFileNameW(handle, buffer, size, length);
  }
  platform::Status LoadLibraryW(const char16_t* name, platform::ModuleHandle& handle) override {
    requested_names.push_back(name);
    ++loads;
    if (!present) return platform::kErrorModNotFound;
    handle = this;
    return platform::kErrorSuccess;
  }
  platform::Status GetProcAddress(platform::ModuleHandle handle, const char* name, void*& address) override {
    if (handle != this || !has_factory || name != std::string(event_manager::zorbel::detail::kCreateModuleSymbol))
      return platform::kErrorProcNotFound;
    address = reinterpret_cast<void*>(&ServeFactory);
    return platform::kErrorSuccess;
  }
  platform::Status FreeLibrary(platform::ModuleHandle) override { return platform::kErrorSuccess; }

  bool present = true;
  bool has_factory = true;
  Factory factory = Factory::kAnswers;
  std::shared_ptr<FakeZorbelModule> module = std::make_shared<FakeZorbelModule>();
  std::atomic<int> loads{0};
  std::atomic<int> factory_calls{0};
  std::vector<std::u16string> requested_names;

 private:
  // A static inside a function lets the header hold the pointer without a definition in a source
  // file.
  static FakeTelemetryLibrary*& active() {
    static FakeTelemetryLibrary* library = nullptr;
    return library;
  }
  // Needs a living FakeTelemetryLibrary, since the registered pointer is dereferenced at once.
  // Calls are counted before the answer is chosen, so throwing and empty answers count too. Each
  // successful call returns the same module, whose own counters therefore add up over several
  // loads.
  static std::shared_ptr<event_manager::zorbel::IModule> ServeFactory() {
    FakeTelemetryLibrary& library = *active();
    ++library.factory_calls;
    if (library.factory == Factory::kThrows) throw std::runtime_error("the factory failed");
    if (library.factory == Factory::kAnswersNothing) return nullptr;
    return library.module;
  }
};

}  // namespace vtx::fakes
