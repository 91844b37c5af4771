// The host's translate line for an event of many parameters: the line parsed, translated by the
// module's telemetry translator and written out as the host writes it. Each parameter is a member
// to check for a twin on the way in and a field to place on the way out, so the cost per
// parameter must not grow with their number; the row compares it at 100,000 parameters with
// that at 1,000, in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "event_line_reader.h"
#include "output_line.h"
#include <gamification/exports.h>
#include "platform/loaded_library.h"

namespace {

using namespace vtx;

// {"group":1,"subgroup":1,"id":13,"parameters":{"p0":"v0","p1":"v1",...}}: an event the
// telemetry translator translates, with `count` text parameters.
std::string EventLine(int count) {
  std::string line = R"({"group":1,"subgroup":1,"id":13,"parameters":{)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ',';
    line += "\"p" + std::to_string(i) + "\":\"v" + std::to_string(i) + '"';
  }
  return line + "}}";
}

struct Translator {
  Translator() {
    platform::Status status = platform::kErrorSuccess;
    library = platform::LoadLibraryByName(u"gamification.dll", status);
    auto create_module = reinterpret_cast<gamification::detail::CreateModuleFunction>(
        platform::FindSymbol(library, gamification::detail::kCreateModuleSymbol, status));
    if (create_module == nullptr) throw std::runtime_error("cannot load the module");
    translator = create_module()->CreateZorbelTranslator();
  }
  platform::LoadedLibrary library;
  std::shared_ptr<event_manager::zorbel::IEventTranslator> translator;
};

Translator& Loaded() {
  static Translator loaded;
  return loaded;
}

// What the host does with one line.
std::string TranslatedLine(const std::string& line) {
  const std::shared_ptr<event_manager::IEvent> event = host::ParseEventLine(line, 1, 0);
  host::EventAnswers answers;
  answers.line_number = 1;
  answers.telemetry_asked = true;
  answers.result = Loaded().translator->Translate(event);
  return host::OutputLine(answers);
}

// The fields of the output line, read back by a plain JSON reader, must be the parameters the
// line gave, every one of them.
const bool checked = bench::AddCheck("event line of many parameters", [] {
  constexpr int kCount = 2000;
  const std::string input = EventLine(kCount);
  const nlohmann::json output = nlohmann::json::parse(TranslatedLine(input));
  if (output.value("status", 0) != 1) return std::string("the event was not translated");
  const nlohmann::json& fields = output["event"]["fields"];
  if (fields.size() != kCount) return "the line has " + std::to_string(fields.size()) + " fields, not 2000";
  return bench::Difference(fields.dump(), nlohmann::json::parse(input)["parameters"].dump());
});

void BM_EventLineParameters(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const std::string line = EventLine(count);
  for (auto _ : state) benchmark::DoNotOptimize(TranslatedLine(line));
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["parameters"] = count;
}
BENCHMARK(BM_EventLineParameters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
