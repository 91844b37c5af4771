// The analytics road on the example machine: Translate of a client-update hit against building
// the same fourteen-parameter text by hand (both with the language lookup through the settings
// library), CreateGaTranslator against the one State load it needs at least, and Translate on a
// translator per thread from 1 to min(8, cores) threads (total throughput in items per second).
// Only the ratios within one run mean anything.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "bench_support.h"
#include "host_event.h"
#include "install_state/state.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"
#include "translation/ga_translator.h"
#include "translation/language_tag.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using vtx::event_manager::EventParameter;
using vtx::event_manager::IEvent;
using vtx::event_manager::google_analytics::GaTranslator;
using vtx::event_manager::google_analytics::MakeLanguageTag;

constexpr char kTrackingId[] = "UA-12345678-1";

// The example machine for the module's code and for the settings library it loads, for the
// whole run.
struct ExampleMachine {
  ExampleMachine() {
#if defined(_WIN32)
    ::SetEnvironmentVariableA("GAMIFICATION_MACHINE", GAMIFICATION_EXAMPLE_MACHINE);
#else
    ::setenv("GAMIFICATION_MACHINE", GAMIFICATION_EXAMPLE_MACHINE, 1);
#endif
    machine = std::make_unique<vtx::platform::emulated::EmulatedMachine>(GAMIFICATION_EXAMPLE_MACHINE);
    scope = std::make_unique<vtx::platform::ScopedBackends>(machine->backends());
  }
  std::unique_ptr<vtx::platform::emulated::EmulatedMachine> machine;
  std::unique_ptr<vtx::platform::ScopedBackends> scope;
};

void UseExampleMachine() { static const ExampleMachine machine; }

std::shared_ptr<IEvent> ClientUpdate() {
  return std::make_shared<vtx::host::HostEvent>(vtx::host::HostEventData{
      1,
      {1, 1, 13},
      u"updater",
      0,
      {{u"new", {EventParameter::kText, u"10.4.0", 0}}, {u"previous", {EventParameter::kNumber, {}, 2700}}}});
}

void BM_TranslateClientUpdate(benchmark::State& state) {
  UseExampleMachine();
  GaTranslator translator;
  const auto event = ClientUpdate();
  for (auto _ : state) benchmark::DoNotOptimize(translator.Translate(event, kTrackingId));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateClientUpdate);

// The peer: the same hit written straight into one text, values escaped on the way.
void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
}

// The example machine's hardware fingerprint, as the hit carries it.
constexpr char kExampleFingerprint[] = "CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822";

std::string ClientUpdateByHand() {
  const std::string client_id = "9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d";
  std::string hit;
  hit.reserve(320);
  hit += "v=1&tid=";
  AppendEscaped(hit, kTrackingId);
  hit += "&cid=";
  AppendEscaped(hit, client_id);
  hit += "&uid=";
  AppendEscaped(hit, kExampleFingerprint);
  hit += "&dh=windows.client.vantor&ul=";
  AppendEscaped(hit, MakeLanguageTag());
  hit += "&t=event&ec=gamification&ea=ClientUpdate&an=Free&av=10.3.2700&aiid=example&cd13=";
  AppendEscaped(hit, "10.4.0");
  hit += "&cd14=";
  hit += std::to_string(2700);
  return hit;
}

const bool checked = bench::AddCheck("client-update hit", [] {
  UseExampleMachine();
  GaTranslator translator;
  return bench::Difference(translator.Translate(ClientUpdate(), kTrackingId), ClientUpdateByHand());
});

void BM_ClientUpdateByHand(benchmark::State& state) {
  UseExampleMachine();
  for (auto _ : state) benchmark::DoNotOptimize(ClientUpdateByHand());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientUpdateByHand);

void BM_CreateGaTranslator(benchmark::State& state) {
  UseExampleMachine();
  for (auto _ : state) benchmark::DoNotOptimize(std::make_unique<GaTranslator>());
}
BENCHMARK(BM_CreateGaTranslator);

// The peer: one load of the installer state (the translator does two, and reads four more files).
void BM_StateLoadExampleMachine(benchmark::State& state) {
  UseExampleMachine();
  for (auto _ : state) {
    vtx::provo::State loaded;
    benchmark::DoNotOptimize(loaded.load());
  }
}
BENCHMARK(BM_StateLoadExampleMachine);

// From one thread to as many as the machine has cores, eight at most.
const int kMostThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));

// A translator per thread (each thread runs the body with its own); items per second over real
// time is the total throughput.
void BM_TranslateTranslatorPerThread(benchmark::State& state) { BM_TranslateClientUpdate(state); }
BENCHMARK(BM_TranslateTranslatorPerThread)->ThreadRange(1, kMostThreads)->UseRealTime();

// The peer of the threaded translations: the language lookup alone (the settings library checks
// its store's file on every call, then the locale names), which every hit makes afresh.
void BM_LanguageTagPerThread(benchmark::State& state) {
  UseExampleMachine();
  for (auto _ : state) benchmark::DoNotOptimize(MakeLanguageTag());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LanguageTagPerThread)->ThreadRange(1, kMostThreads)->UseRealTime();

}  // namespace
