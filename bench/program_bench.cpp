// The programs as users run them: `gamification-host translate` over 100,000 lines of the example
// events, with and without --hits-only, each a process started and waited for, against a program
// that reads and writes the same lines with the JSON library alone (the floor of a JSON Lines
// program); the host's start-up (translate of an empty file) against a process that does
// nothing; and the two translations the host drives, in this process over the same events parsed
// beforehand, so that the host's own work per event (reading, checking, writing) can be told from
// theirs: the program's time less its start-up and the translations.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gamification/exports.h>

#include "bench_support.h"
#include "event_line_reader.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/loaded_library.h"
#include "program_run.h"
#include "translation/ga_translator.h"

namespace {

constexpr int kEventLines = 100000;
constexpr char kTrackingId[] = "UA-12345678-1";
constexpr char kExampleEvents[] = GAMIFICATION_SOURCE_DIR "/examples/events.jsonl";
constexpr char kHitsGolden[] = GAMIFICATION_SOURCE_DIR "/tests/host/events/example_events.hits.expected.txt";

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) throw std::runtime_error("cannot read " + path);
  return text.str();
}

// The example events, repeated until there are `count` lines.
std::string EventLines(int count) {
  const std::string example = FileText(kExampleEvents);
  std::vector<std::string> lines;
  std::istringstream in(example);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  std::string text;
  for (int i = 0; i < count; ++i) text += lines[static_cast<std::size_t>(i) % lines.size()] + '\n';
  return text;
}

const bench::TemporaryFile& Events() {
  static const bench::TemporaryFile file("gamification_bench_events.jsonl", EventLines(kEventLines));
  return file;
}

const bench::TemporaryFile& NoEvents() {
  static const bench::TemporaryFile file("gamification_bench_no_events.jsonl", "");
  return file;
}

std::filesystem::path Host() { return bench::ProgramFolder() / "gamification-host"; }

std::vector<std::string> TranslateArguments(const std::filesystem::path& events, bool hits_only) {
  std::vector<std::string> words{"--machine", GAMIFICATION_EXAMPLE_MACHINE, "translate"};
  if (hits_only) words.emplace_back("--hits-only");
  words.push_back(events.string());
  return words;
}

// The host, run on the example events, prints the hits the host's tests hold; the floor program
// writes one line for each line it reads.
const bool checked_host = bench::AddCheck("host program on the example events", [] {
  const bench::TemporaryFile output("gamification_bench_hits.txt", "");
  if (const int status =
          bench::RunProgram(Host(), TranslateArguments(kExampleEvents, true), "/dev/null", output.path());
      status != 0)
    return "gamification-host ended with status " + std::to_string(status);
  return bench::Difference(FileText(output.path().string()), FileText(kHitsGolden));
});

const bool checked_floor = bench::AddCheck("JSON Lines floor program", [] {
  const bench::TemporaryFile output("gamification_bench_floor.jsonl", "");
  if (bench::RunProgram(bench::ProgramFolder() / "jsonl_floor", {kExampleEvents}, "/dev/null", output.path()) != 0)
    return std::string("jsonl_floor failed");
  const std::string text = FileText(output.path().string());
  const auto lines = std::count(text.begin(), text.end(), '\n');
  return lines == 11 ? std::string() : "jsonl_floor wrote " + std::to_string(lines) + " lines, not 11";
});

void RunOrFail(benchmark::State& state, const std::filesystem::path& program,
               const std::vector<std::string>& arguments) {
  if (bench::RunProgram(program, arguments) != 0) state.SkipWithError(("cannot run " + program.string()).c_str());
}

void BM_HostTranslate(benchmark::State& state) {
  const bool hits_only = state.range(0) != 0;
  const std::vector<std::string> arguments = TranslateArguments(Events().path(), hits_only);
  for (auto _ : state) RunOrFail(state, Host(), arguments);
  state.SetItemsProcessed(state.iterations() * kEventLines);
}
BENCHMARK(BM_HostTranslate)
    ->ArgName("hits_only")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_JsonLinesFloor(benchmark::State& state) {
  const std::vector<std::string> arguments{Events().path().string()};
  const std::filesystem::path floor = bench::ProgramFolder() / "jsonl_floor";
  for (auto _ : state) RunOrFail(state, floor, arguments);
  state.SetItemsProcessed(state.iterations() * kEventLines);
}
BENCHMARK(BM_JsonLinesFloor)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HostStartUp(benchmark::State& state) {
  const std::vector<std::string> arguments = TranslateArguments(NoEvents().path(), false);
  for (auto _ : state) RunOrFail(state, Host(), arguments);
}
BENCHMARK(BM_HostStartUp)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareProcess(benchmark::State& state) {
  const std::filesystem::path bare = bench::ProgramFolder() / "bare_process";
  for (auto _ : state) RunOrFail(state, bare, {});
}
BENCHMARK(BM_BareProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

// The module's telemetry translator, loaded as the host loads it.
struct TelemetryTranslator {
  TelemetryTranslator() {
    vtx::platform::Status status = vtx::platform::kErrorSuccess;
    library = vtx::platform::LoadLibraryByName(u"gamification.dll", status);
    auto create_module = reinterpret_cast<vtx::gamification::detail::CreateModuleFunction>(
        vtx::platform::FindSymbol(library, vtx::gamification::detail::kCreateModuleSymbol, status));
    if (create_module == nullptr) throw std::runtime_error("cannot load the module");
    translator = create_module()->CreateZorbelTranslator();
  }
  vtx::platform::LoadedLibrary library;
  std::shared_ptr<vtx::event_manager::zorbel::IEventTranslator> translator;
};

// The translations alone: the same events, parsed before the timing, translated by the analytics
// translator on the example machine and (without hits only) by the module's telemetry translator.
void BM_HostTranslations(benchmark::State& state) {
  const bool hits_only = state.range(0) != 0;
  ::setenv("GAMIFICATION_MACHINE", GAMIFICATION_EXAMPLE_MACHINE, 1);
  const vtx::platform::emulated::EmulatedMachine machine(GAMIFICATION_EXAMPLE_MACHINE);
  const vtx::platform::ScopedBackends scope(machine.backends());
  static const TelemetryTranslator telemetry;
  vtx::event_manager::google_analytics::GaTranslator analytics;
  std::vector<std::shared_ptr<vtx::event_manager::IEvent>> events;
  std::istringstream lines(EventLines(kEventLines));
  std::uint64_t number = 0;
  for (std::string line; std::getline(lines, line);) events.push_back(vtx::host::ParseEventLine(line, ++number, 0));
  for (auto _ : state) {
    for (const auto& event : events) {
      benchmark::DoNotOptimize(analytics.Translate(event, kTrackingId));
      if (!hits_only) benchmark::DoNotOptimize(telemetry.translator->Translate(event));
    }
  }
  state.SetItemsProcessed(state.iterations() * kEventLines);
}
BENCHMARK(BM_HostTranslations)
    ->ArgName("hits_only")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The example machine read from its folder, as the module reads it a second time at the host's
// start-up: the module holds its own platform layer and takes the machine from the environment,
// since its two exports cannot be handed the host's.
void BM_ExampleMachineRead(benchmark::State& state) {
  for (auto _ : state) {
    const vtx::platform::emulated::EmulatedMachine machine(GAMIFICATION_EXAMPLE_MACHINE);
    benchmark::DoNotOptimize(&machine);
  }
}
BENCHMARK(BM_ExampleMachineRead)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
