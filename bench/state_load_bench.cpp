// State::load of an installation with a realistic state file (a few hundred part lines) on an
// emulated machine, against the locked ini reader loading the same file on the same machine:
// their ratio is the share of the load spent in the ini reader. Only ratios within one run mean
// anything.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "bench_support.h"
#include "config_text/ini_document.h"
#include "install_state/state.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPartsPerList = 150;
constexpr char16_t kStateFile[] = u"C:\\Program Files\\Vantor\\setup\\setup.ini";

std::string StateFileText() { return bench::StateFileText(kPartsPerList, 8, 0); }

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A machine folder with the installation, made once for the run and removed at its end.
class BenchMachine {
 public:
  BenchMachine() : folder_(fs::temp_directory_path() / ("gamification-state-bench-" + std::to_string(::getpid()))) {
    Write(folder_ / "registry.reg",
          "Windows Registry Editor Version 5.00\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor]\r\n"
          "\"ProgramFolder\"=\"C:\\\\Program Files\\\\Vantor\"\r\n"
          "\"DataFolder\"=\"C:\\\\ProgramData\\\\VANTOR Software\\\\Vantor\"\r\n"
          "[HKEY_CLASSES_ROOT\\VantorPersistentStorage]\r\n"
          "\"GUID\"=\"5d0f3c1e-8a2b-4c6d-9e0f-1a2b3c4d5e6f\"\r\n\"GuidCreated\"=\"1700000000\"\r\n");
    Write(folder_ / "drives/c/Program Files/Vantor/setup/setup.ini", StateFileText());
    machine_ = std::make_unique<vtx::platform::emulated::EmulatedMachine>(folder_);
  }
  ~BenchMachine() {
    machine_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  [[nodiscard]] const vtx::platform::Backends& backends() const { return machine_->backends(); }

 private:
  fs::path folder_;
  std::unique_ptr<vtx::platform::emulated::EmulatedMachine> machine_;
};

const BenchMachine& Machine() {
  static const BenchMachine machine;
  return machine;
}

// The load must have read the file the peer parses: both part lists whole.
const bool checked = bench::AddCheck("state load", [] {
  vtx::platform::ScopedBackends scope(Machine().backends());
  vtx::provo::State state;
  if (!state.load()) return std::string("the installation state did not load");
  vtx::IniDocument document;
  if (!document.Load(kStateFile)) return std::string("the state file did not load");
  const std::size_t listed = std::as_const(document).Section(u"product.parts.current").values.size();
  if (state.setup.parts_current.size() != listed)
    return "the state holds " + std::to_string(state.setup.parts_current.size()) + " current parts, the file " +
           std::to_string(listed);
  return std::string();
});

void BM_StateLoad(benchmark::State& run) {
  vtx::platform::ScopedBackends scope(Machine().backends());
  for (auto _ : run) {
    vtx::provo::State state;
    if (!state.load()) run.SkipWithError("the installation state did not load");
    benchmark::DoNotOptimize(state.setup.parts_current.size());
  }
}
BENCHMARK(BM_StateLoad);

// The ini reader's part of it: open, lock, read and parse the same file.
void BM_IniLoadOfTheStateFile(benchmark::State& run) {
  vtx::platform::ScopedBackends scope(Machine().backends());
  const std::u16string path = kStateFile;
  for (auto _ : run) {
    vtx::IniDocument document;
    if (!document.Load(path)) run.SkipWithError("the state file did not load");
    benchmark::DoNotOptimize(document.sections.size());
  }
}
BENCHMARK(BM_IniLoadOfTheStateFile);

// Construction alone: the random GUID and the persistent GUID's registry reads.
void BM_StateConstruction(benchmark::State& run) {
  vtx::platform::ScopedBackends scope(Machine().backends());
  for (auto _ : run) {
    vtx::provo::State state;
    benchmark::DoNotOptimize(state.setup.guid.size());
  }
}
BENCHMARK(BM_StateConstruction);

}  // namespace
