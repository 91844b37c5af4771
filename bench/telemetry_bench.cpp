// The telemetry translator's own cost: Translate of a translatable event with the telemetry
// library already loaded, against the library's CreateZorbelEvent alone for the same event and
// path. The difference is what the translator adds (version checks, the path lookup and copy, a
// fresh binding with its factory call, the new event's checks).

#include <benchmark/benchmark.h>

#include <sched.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gamification/exports.h>

#include "bench_support.h"
#include "host_event.h"
#include "platform/loaded_library.h"
#include "sibling/zorbel_module.h"
#include "translation/module_binding.h"

#include <boost/thread/mutex.hpp>

namespace {

using namespace vtx;

struct Libraries {
  Libraries() {
    platform::Status status = platform::kErrorSuccess;
    module_library = platform::LoadLibraryByName(u"gamification.dll", status);
    auto create_module = reinterpret_cast<gamification::detail::CreateModuleFunction>(
        platform::FindSymbol(module_library, gamification::detail::kCreateModuleSymbol, status));
    if (create_module == nullptr) throw std::runtime_error("cannot load the module");
    module = create_module();
    translator = module->CreateZorbelTranslator();
    // Loads the telemetry library through the module, as a host's first event does.
    translator->Translate(event);

    telemetry_library = platform::LoadLibraryByName(event_manager::zorbel::kLibraryName, status);
    auto create_telemetry = reinterpret_cast<event_manager::zorbel::detail::CreateModuleFunction>(
        platform::FindSymbol(telemetry_library, event_manager::zorbel::detail::kCreateModuleSymbol, status));
    if (create_telemetry == nullptr) throw std::runtime_error("cannot load the telemetry library");
    telemetry = create_telemetry();
  }

  std::shared_ptr<event_manager::IEvent> event = std::make_shared<host::HostEvent>(
      host::HostEventData{1,
                          {1, 1, 4},
                          u"bench",
                          0,
                          {{u"channel", {event_manager::EventParameter::kText, u"stable", 0}},
                           {u"new", {event_manager::EventParameter::kText, u"2.1.0", 0}},
                           {u"previous", {event_manager::EventParameter::kNumber, {}, 5}}}});
  std::shared_ptr<event_manager::IEvent> untranslatable =
      std::make_shared<host::HostEvent>(host::HostEventData{2, {1, 1, 5}, u"bench", 0, {}});
  platform::LoadedLibrary module_library;
  platform::LoadedLibrary telemetry_library;
  std::shared_ptr<gamification::IModule> module;
  std::shared_ptr<event_manager::zorbel::IEventTranslator> translator;
  std::shared_ptr<event_manager::zorbel::IModule> telemetry;
};

Libraries& Loaded() {
  static Libraries libraries;
  return libraries;
}

// What a telemetry event says, to compare the translator's with the library's own.
std::string Describe(const zorbel_client::IZorbelEvent& made) {
  // Appended piece by piece: GCC 12 warns falsely of overlapping copies in `" " + std::to_string`.
  std::string text;
  const auto add = [&text](char separator, auto number) {
    text += separator;
    text += std::to_string(number);
  };
  for (const std::int32_t step : made.GetPath()) {
    text += std::to_string(step);
    text += '/';
  }
  const auto origin = made.GetOrigin();
  add(' ', origin.group);
  add(',', origin.subgroup);
  add(',', origin.id);
  add(',', origin.sequence_number);
  for (const auto& [name, field] : made.GetFields()) {
    add(' ', name.size());
    add(':', field.kind);
    add(':', field.text.size());
    add(':', field.number);
  }
  return text;
}

const bool checked = bench::AddCheck("telemetry event", [] {
  Libraries& libraries = Loaded();
  const auto translated = libraries.translator->Translate(libraries.event);
  if (translated.status != event_manager::TranslationResult::kTranslated || !translated.event)
    return std::string("the translator did not translate the event");
  const auto made = libraries.telemetry->CreateZorbelEvent(libraries.event, {1, 1, 4});
  if (!made) return std::string("the library made no event");
  return bench::Difference(Describe(*translated.event), Describe(*made));
});

// A host is a process with threads, where the C library's locks and the shared pointers' counts
// take atomic instructions; a process that has never started one takes none. A thread started
// and ended before the first timing puts every row here, one thread or many, in the host's case
// whatever the filter.
void AsInAHostProcess() {
  static const bool started = [] {
    std::thread([] {}).join();
    return true;
  }();
  benchmark::DoNotOptimize(started);
}

// The processors this program may run on: all of the machine's, or those it is pinned to.
int ProcessorsToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}

// 1, 2, 4 and 8 threads and one per processor, as many as the machine has past 8.
void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
  for (const int threads : {1, 2, 4, 8}) benchmark->Threads(threads);
  if (const int all = ProcessorsToRunOn(); all > 8) benchmark->Threads(all);
  benchmark->UseRealTime();
}

// One translator shared by every thread.
void BM_Translate(benchmark::State& state) {
  AsInAHostProcess();
  Libraries& libraries = Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(libraries.translator->Translate(libraries.event));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Translate)->Apply(ThreadCounts);

// A translator of its own on each thread.
void BM_TranslateOwnTranslator(benchmark::State& state) {
  AsInAHostProcess();
  Libraries& libraries = Loaded();
  const auto translator = libraries.module->CreateZorbelTranslator();
  for (auto _ : state) benchmark::DoNotOptimize(translator->Translate(libraries.event));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateOwnTranslator)->Apply(ThreadCounts);

// The peer: what the telemetry library does for the same event.
void BM_CreateZorbelEvent(benchmark::State& state) {
  AsInAHostProcess();
  Libraries& libraries = Loaded();
  const std::vector<std::int32_t> path{1, 1, 4};
  for (auto _ : state) benchmark::DoNotOptimize(libraries.telemetry->CreateZorbelEvent(libraries.event, path));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateZorbelEvent)->Apply(ThreadCounts);

// For scale: an event the translator answers without the library.
void BM_TranslateUntranslatable(benchmark::State& state) {
  Libraries& libraries = Loaded();
  for (auto _ : state) benchmark::DoNotOptimize(libraries.translator->Translate(libraries.untranslatable));
}
BENCHMARK(BM_TranslateUntranslatable);

// The parts of what the translator adds that every event must do, each alone, to split the
// difference between Translate and CreateZorbelEvent: a fresh binding opened (its mutex, the
// factory call, the module's checks) and, inside it, the mutex and the factory call.
// The binding runs on one thread and on 8, as Translate does, so that each count of Translate
// has the step's own cost beside it.
void BM_OpenFreshBinding(benchmark::State& state) {
  AsInAHostProcess();
  Loaded();
  static gamification::detail::DelayedImport import(event_manager::zorbel::kLibraryName,
                                                    event_manager::zorbel::detail::kCreateModuleSymbol);
  for (auto _ : state) {
    gamification::detail::ModuleBinding binding(import);
    benchmark::DoNotOptimize(binding.Open().get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenFreshBinding)->Threads(1)->Threads(8)->UseRealTime();

void BM_BindingMutexAlone(benchmark::State& state) {
  for (auto _ : state) {
    boost::mutex lock;
    lock.lock();
    benchmark::DoNotOptimize(&lock);
    lock.unlock();
  }
}
BENCHMARK(BM_BindingMutexAlone);

void BM_SiblingFactoryAlone(benchmark::State& state) {
  Libraries& libraries = Loaded();
  platform::Status status = platform::kErrorSuccess;
  auto create_telemetry = reinterpret_cast<event_manager::zorbel::detail::CreateModuleFunction>(
      platform::FindSymbol(libraries.telemetry_library, event_manager::zorbel::detail::kCreateModuleSymbol, status));
  for (auto _ : state) benchmark::DoNotOptimize(create_telemetry());
}
BENCHMARK(BM_SiblingFactoryAlone);

}  // namespace
