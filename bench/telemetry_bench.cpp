// The telemetry translator's own cost: Translate of a translatable event with the telemetry
// library already loaded, against the library's CreateZorbelEvent alone for the same event and
// path. The difference is what the translator adds (version checks, the path lookup and copy, a
// fresh binding with its factory call, the new event's checks).

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "host_event.h"
#include "module/exports.h"
#include "platform/loaded_library.h"
#include "sibling/zorbel_module.h"

namespace {

using namespace vtx;

struct Libraries {
  Libraries() {
    platform::Status status = platform::kErrorSuccess;
    module_library = platform::LoadLibraryByName(u"gamification.dll", status);
    auto create_module = reinterpret_cast<gamification::detail::CreateModuleFunction>(
        platform::FindSymbol(module_library, gamification::detail::kCreateModuleSymbol, status));
    if (create_module == nullptr) throw std::runtime_error("cannot load the module");
    translator = create_module()->CreateZorbelTranslator();
    // Loads the telemetry library through the module, as a host's first event does.
    translator->Translate(event);

    telemetry_library = platform::LoadLibraryByName(event_manager::zorbel::kLibraryName, status);
    auto create_telemetry = reinterpret_cast<event_manager::zorbel::detail::CreateModuleFunction>(
        platform::FindSymbol(telemetry_library, event_manager::zorbel::detail::kCreateModuleSymbol, status));
    if (create_telemetry == nullptr) throw std::runtime_error("cannot load the telemetry library");
    telemetry = create_telemetry();
  }

  std::shared_ptr<event_manager::IEvent> event = std::make_shared<host::HostEvent>(host::HostEventData{
      1,
      {1, 1, 4},
      u"bench",
      0,
      {{u"channel", {event_manager::EventParameter::kText, u"stable", 0}},
       {u"new", {event_manager::EventParameter::kText, u"2.1.0", 0}},
       {u"previous", {event_manager::EventParameter::kNumber, {}, 5}}}});
  std::shared_ptr<event_manager::IEvent> untranslatable = std::make_shared<host::HostEvent>(
      host::HostEventData{2, {1, 1, 5}, u"bench", 0, {}});
  platform::LoadedLibrary module_library;
  platform::LoadedLibrary telemetry_library;
  std::shared_ptr<event_manager::zorbel::IEventTranslator> translator;
  std::shared_ptr<event_manager::zorbel::IModule> telemetry;
};

Libraries& Loaded() {
  static Libraries libraries;
  return libraries;
}

void BM_Translate(benchmark::State& state) {
  Libraries& libraries = Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(libraries.translator->Translate(libraries.event));
}
BENCHMARK(BM_Translate)->ThreadRange(1, 4);

// The peer: what the telemetry library does for the same event.
void BM_CreateZorbelEvent(benchmark::State& state) {
  Libraries& libraries = Loaded();
  const std::vector<std::int32_t> path{1, 1, 4};
  for (auto _ : state) benchmark::DoNotOptimize(libraries.telemetry->CreateZorbelEvent(libraries.event, path));
}
BENCHMARK(BM_CreateZorbelEvent)->ThreadRange(1, 4);

// For scale: an event the translator answers without the library.
void BM_TranslateUntranslatable(benchmark::State& state) {
  Libraries& libraries = Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(libraries.translator->Translate(libraries.untranslatable));
}
BENCHMARK(BM_TranslateUntranslatable);

}  // namespace
