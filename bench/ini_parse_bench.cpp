// IniDocument::Parse of texts shaped like the installer's state file, against inih parsing the
// same text into case-insensitive maps, with a memcpy of the bytes as the floor. Only the
// ratios within one run mean anything.

#include <benchmark/benchmark.h>
#include <ini.h>
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>

#include "config_text/ini_document.h"

namespace {

// An installer state file of about `size` bytes: the common sections, part lists and one section
// per product, as many products as the size takes.
std::string InstallerStateText(std::size_t size) {
  std::string text =
      "[Common]\r\nInstallCookie=3f2a9c1e-77b0-4d1e-9a55-0c3e2b1d4f6a\r\nEdition=3\r\nLanguage=1033\r\n"
      "ProgramFolder=C:\\Program Files\\VANTOR Software\\Vantor\r\nDataFolder=C:\\ProgramData\\VANTOR Software\\Vantor\r\n"
      "[DelayedInstallation]\r\nPending=0\r\nReboot=0\r\n";
  char line[160];
  for (int product = 0; text.size() < size; ++product) {
    std::snprintf(line, sizeof line, "[product.parts.current]\r\npart%04d=program,12.0.%d.%d,16999%05d\r\n", product,
                  product % 10, 4000 + product, product);
    text += line;
    std::snprintf(line, sizeof line, "[product.parts.latest]\r\npart%04d=program,12.0.%d.%d,17000%05d\r\n", product,
                  product % 10, 4100 + product, product);
    text += line;
    std::snprintf(line, sizeof line, "[products]\r\nProduct%04d=installed\r\n[products.product%04d]\r\n", product,
                  product);
    text += line;
    std::snprintf(line, sizeof line,
                  "program=12.0.1.%d\r\nsetup=12.0.1.%d\r\nState=Installed\r\nGroup=core\r\nTime=16999%05d\r\n",
                  4000 + product, 4000 + product, product);
    text += line;
  }
  return text;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct CaseInsensitiveLess {
  bool operator()(const std::string& left, const std::string& right) const {
    return ::strcasecmp(left.c_str(), right.c_str()) < 0;
  }
};
using InihSection = std::map<std::string, std::string, CaseInsensitiveLess>;
using InihDocument = std::map<std::string, InihSection, CaseInsensitiveLess>;

int StoreInih(void* user, const char* section, const char* name, const char* value) {
  (*static_cast<InihDocument*>(user))[section][name] = value;
  return 1;
}

void BM_IniDocumentParse(benchmark::State& state) {
  const std::string text = InstallerStateText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(Bytes(text));
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_InihIntoCaseInsensitiveMaps(benchmark::State& state) {
  const std::string text = InstallerStateText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    InihDocument document;
    ini_parse_string(text.c_str(), StoreInih, &document);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_MemcpyOfTheText(benchmark::State& state) {
  const std::string text = InstallerStateText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy(text.size(), '\0');
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

constexpr std::int64_t kSizes[] = {4 << 10, 256 << 10, 16 << 20};

BENCHMARK(BM_IniDocumentParse)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InihIntoCaseInsensitiveMaps)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheText)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

}  // namespace
