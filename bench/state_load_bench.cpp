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

#include <unistd.h>

#include "config_text/ini_document.h"
#include "install_state/state.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPartsPerList = 150;
constexpr int kGroups = 20;
constexpr char16_t kStateFile[] = u"C:\\Program Files\\Vantor\\setup\\setup.ini";

std::string StateFileText() {
  std::string text =
      "[Common]\r\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\r\nGuidCreated=1700000100\r\nEdition=1\r\n"
      "NewEdition=-1\r\nProductId=VANTOR-FREE\r\nBuildId=2700\r\nCookie=bench\r\nDebug=0\r\nNewDirectoryName=New\r\n"
      "[DelayedInstallation]\r\nIsNeeded=1\r\nDelayedComponents=firewall,sandbox,vpn\r\n";
  char line[128];
  for (const char* list : {"current", "latest"}) {
    text += std::string("[product.parts.") + list + "]\r\nprogram=Program,2700,1700000200\r\n"
            "setup=Setup,2700,1700000200\r\nvps=Definitions,5000,1700000300\r\n";
    for (int i = 0; i < kPartsPerList; ++i) {
      std::snprintf(line, sizeof line, "component%03d=Component %d,%d,%d\r\n", i, i, 1000 + i, 1700000000 + i);
      text += line;
    }
  }
  text += "[product.groups]\r\n";
  for (int i = 0; i < kGroups; ++i) {
    std::snprintf(line, sizeof line, "group%02d=%d\r\n", i, i % 2);
    text += line;
  }
  return text;
}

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
