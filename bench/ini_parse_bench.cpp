// The ini reader on installer state files of 4 KiB, 256 KiB and 16 MiB: a parse and 1,000
// lookups, through the reader's own lookups, against inih parsing the same text into
// case-insensitive maps and answering the same lookups from them; a memcpy of the text is the
// floor. The lookups are checked to answer alike before anything is timed.

#include <benchmark/benchmark.h>
#include <ini.h>
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "config_text/ini_document.h"
#include "frame/text_conversion.h"

namespace {

constexpr int kLookups = 1000;
constexpr std::int64_t kSizes[] = {4 << 10, 256 << 10, 16 << 20};

struct CaseInsensitiveLess {
  using is_transparent = void;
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

// One size's input: the text, its lookups in both forms.
struct Input {
  std::string text;
  std::vector<std::pair<std::string, std::string>> lookups;
  std::vector<std::pair<std::u16string, std::u16string>> wide_lookups;

  [[nodiscard]] std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

const Input& InputOf(std::int64_t size) {
  static std::map<std::int64_t, Input> inputs;
  Input& input = inputs[size];
  if (input.text.empty()) {
    // The smallest file is an installation's own; the larger ones hold a long history of products.
    input.text = size <= 4096 ? bench::StateFileText(8, 2, 4096) : bench::StateFileText(150, 8, static_cast<std::size_t>(size));
    input.lookups = bench::IniLookups(input.text, kLookups);
    for (const auto& [section, key] : input.lookups) input.wide_lookups.emplace_back(vtx::to_wide(section), vtx::to_wide(key));
  }
  return input;
}

// The lookups' answers, in order, missing ones as "-".
std::vector<std::string> OwnAnswers(const Input& input) {
  vtx::IniDocument document;
  document.Parse(input.bytes());
  const vtx::IniDocument& lookups = document;
  std::vector<std::string> answers;
  for (const auto& [section, key] : input.wide_lookups)
    answers.push_back(vtx::to_narrow(lookups.Section(section).GetStringView(key, u"-")));
  return answers;
}

std::vector<std::string> CreatingLookupAnswers(const Input& input) {
  vtx::IniDocument document;
  document.Parse(input.bytes());
  std::vector<std::string> answers;
  for (const auto& [section, key] : input.wide_lookups)
    answers.push_back(vtx::to_narrow(document.Section(section).GetString(key, u"-")));
  return answers;
}

const std::string& InihLookup(const InihDocument& document, const std::string& section, const std::string& key) {
  static const std::string missing = "-";
  const auto found_section = document.find(section);
  if (found_section == document.end()) return missing;
  const auto found = found_section->second.find(key);
  return found == found_section->second.end() ? missing : found->second;
}

std::vector<std::string> InihAnswers(const Input& input) {
  InihDocument document;
  if (ini_parse_string(input.text.c_str(), StoreInih, &document) != 0) return {};
  std::vector<std::string> answers;
  for (const auto& [section, key] : input.lookups) answers.push_back(InihLookup(document, section, key));
  return answers;
}

std::string CheckSize(std::int64_t size) {
  const Input& input = InputOf(size);
  const auto inih = InihAnswers(input);
  if (inih.size() != input.lookups.size()) return "inih did not parse the text";
  for (const auto& ours : {OwnAnswers(input), CreatingLookupAnswers(input)})
    for (std::size_t i = 0; i < inih.size(); ++i)
      if (ours[i] != inih[i])
        return "[" + input.lookups[i].first + "] " + input.lookups[i].second + ": \"" + ours[i] + "\" against inih's \"" +
               inih[i] + "\"";
  return {};
}

const bool checked = bench::AddCheck("ini lookups", [] {
  for (const std::int64_t size : kSizes)
    if (std::string difference = CheckSize(size); !difference.empty()) return difference;
  return std::string();
});

void SetBytes(benchmark::State& state, const Input& input) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text.size()));
  state.counters["bytes"] = static_cast<double>(input.text.size());
}

// The reader's own lookups on a document taken as constant: no section is made, no value copied.
void BM_IniOwn(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(input.bytes());
    const vtx::IniDocument& lookups = document;
    std::size_t answered = 0;
    for (const auto& [section, key] : input.wide_lookups) answered += lookups.Section(section).GetStringView(key, u"").size();
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

// The same through Section(...).GetString(...) of a document that may grow: a missing section is
// made, every answer copied.
void BM_IniOwnCreatingLookup(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(input.bytes());
    std::size_t answered = 0;
    for (const auto& [section, key] : input.wide_lookups) answered += document.Section(section).GetString(key, u"").size();
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

void BM_IniParseOnly(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(input.bytes());
    benchmark::DoNotOptimize(document);
  }
  SetBytes(state, input);
}

void BM_IniInih(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  for (auto _ : state) {
    InihDocument document;
    ini_parse_string(input.text.c_str(), StoreInih, &document);
    std::size_t answered = 0;
    for (const auto& [section, key] : input.lookups) answered += InihLookup(document, section, key).size();
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

void BM_IniMemcpy(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  std::string copy(input.text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), input.text.data(), input.text.size());
    benchmark::ClobberMemory();
  }
  SetBytes(state, input);
}

BENCHMARK(BM_IniOwn)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IniOwnCreatingLookup)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IniParseOnly)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IniInih)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IniMemcpy)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond);

}  // namespace
