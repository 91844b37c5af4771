/*
 * Runs the registered benchmarks and reports their times as a console table and, if asked, as a
 * JSON file. Initialize moves the command line into one shared options record, which the filter,
 * the calibration and the reporting read, so it has to come before RunSpecifiedBenchmarks. That
 * function takes each benchmark and set of arguments through naming, filtering, calibrated
 * repetitions and aggregates, and holds the JSON entries back until the end. The clock is driven
 * by the benchmark's own loop: State's begin calls Start, the comparison that ends the loop calls
 * Stop, and RunOnce then copies the figures out.
 */
#include "benchmark/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace benchmark {
namespace {

double RealNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The processor time of this thread: the benchmarks run on one.
double CpuNow() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& time) {
    // A FILETIME is two 32-bit halves counting 100 ns units, hence 1e-7. The high half is widened
    // before the shift: high 1, low 0 is 4294967296 units, about 429.5 s.
    return static_cast<double>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

// Owns the benchmarks. A function-local static is built on the first call, so registrations made
// by static initialisers of other source files work whatever order those files are initialised in.
std::vector<std::unique_ptr<internal::Benchmark>>& Registered() {
  static std::vector<std::unique_ptr<internal::Benchmark>> registered;
  return registered;
}

struct Options {
  std::string filter;
  // Seconds of wall time that a single run must last, not the sum of the repetitions.
  double min_time = 0.5;
  int repetitions = 1;
  bool aggregates_only = false;
  std::string out;
  std::string out_format = "json";
};
Options options;

// The run's name of one set of arguments, as Google Benchmark writes it: NAME/ARG/ARG, or
// NAME/NAME:ARG/... when the arguments have names.
std::string RunName(const internal::Benchmark& benchmark, const std::vector<std::int64_t>& args) {
  std::string name = benchmark.name();
  for (std::size_t i = 0; i < args.size(); ++i) {
    name += '/';
    // Names may be fewer than the arguments, or empty: BM_X with arguments 8 and 64 and the one
    // name n becomes BM_X/n:8/64.
    if (i < benchmark.arg_names().size() && !benchmark.arg_names()[i].empty()) name += benchmark.arg_names()[i] + ":";
    name += std::to_string(args[i]);
  }
  return name;
}

// Times and bytes are totals over all iterations of a run; Entry and Aggregate do the dividing. A
// non-empty error marks a run that was skipped.
struct Measured {
  std::int64_t iterations = 0;
  double real_seconds = 0;
  double cpu_seconds = 0;
  std::int64_t bytes = 0;
  std::map<std::string, double> counters;
  std::string error;
};

Measured RunOnce(const internal::Benchmark& benchmark, const std::vector<std::int64_t>& args, std::int64_t iterations) {
  // A fresh State for every run, so times, counters and the stopped flag don't carry over from the
  // shorter calibration runs.
  State state(args, iterations);
  benchmark.Run(state);
  return {iterations,          state.real_seconds(),
          state.cpu_seconds(), state.bytes_processed(),
          state.counters,      state.skipped() ? state.error() : std::string()};
}

// Grows the iterations until one run lasts the minimum time, as Google Benchmark does: at most
// ten times more each step, aiming 40 % past the minimum.
Measured Calibrated(const internal::Benchmark& benchmark, const std::vector<std::int64_t>& args) {
  std::int64_t iterations = 1;
  for (;;) {
    Measured run = RunOnce(benchmark, args, iterations);
    // Only the last run is returned; the shorter ones are thrown away. The iteration limit ends
    // the search for a body too quick to reach the minimum time, or one that never enters the
    // timed loop and so reads zero seconds.
    if (!run.error.empty() || run.real_seconds >= options.min_time || iterations >= 1'000'000'000) return run;
    // With a minimum of 0.5 s, 100 iterations taking 0.1 s give a factor of 7, so about 700 come
    // next. A time of zero takes the first branch, which keeps it out of the division.
    const double factor = run.real_seconds <= options.min_time / 10 ? 10.0 : options.min_time * 1.4 / run.real_seconds;
    // The cast truncates: one iteration of 0.4 s gives a factor of 1.75, which would stay at 1 and
    // loop for ever without the forced step to 2.
    iterations = std::max(iterations + 1, static_cast<std::int64_t>(static_cast<double>(iterations) * factor));
  }
}

double UnitScale(TimeUnit unit) {
  switch (unit) {
    case kNanosecond: return 1e9;
    case kMicrosecond: return 1e6;
    case kMillisecond: return 1e3;
    case kSecond: return 1;
  }
  return 1e9;
}

const char* UnitName(TimeUnit unit) {
  switch (unit) {
    case kNanosecond: return "ns";
    case kMicrosecond: return "us";
    case kMillisecond: return "ms";
    case kSecond: return "s";
  }
  return "ns";
}

std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      // Bytes from 0x80 up are copied unchanged, so UTF-8 text survives. The unsigned cast in the
      // next test keeps them from looking like negative control characters.
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Number(double value) {
  char text[64];
  // 17 significant digits bring a double back exactly when read. JSON has no infinity or NaN, so
  // these are written as 0.
  std::snprintf(text, sizeof text, "%.17g", std::isfinite(value) ? value : 0.0);
  return text;
}

// One entry of the JSON's "benchmarks": a repetition (aggregate empty) or an aggregate of them.
std::string Entry(const std::string& run_name, const std::string& aggregate, int repetitions, int index,
                  const Measured& run, TimeUnit unit) {
  // Turns a run's total seconds into units per iteration: 0.7 s over 700 iterations in
  // microseconds is 0.7 * 1e6 / 700 = 1000.
  const double scale = UnitScale(unit) / static_cast<double>(run.iterations);
  std::ostringstream entry;
  entry << "    {\"name\": " << JsonText(aggregate.empty() ? run_name : run_name + "_" + aggregate)
        << ", \"run_name\": " << JsonText(run_name)
        << ", \"run_type\": " << (aggregate.empty() ? "\"iteration\"" : "\"aggregate\"")
        << ", \"repetitions\": " << repetitions;
  if (aggregate.empty())
    entry << ", \"repetition_index\": " << index;
  else
    entry << ", \"aggregate_name\": " << JsonText(aggregate);
  entry << ", \"threads\": 1, \"iterations\": " << run.iterations
        << ", \"real_time\": " << Number(run.real_seconds * scale)
        << ", \"cpu_time\": " << Number(run.cpu_seconds * scale) << ", \"time_unit\": \"" << UnitName(unit) << "\"";
  if (run.bytes > 0 && run.real_seconds > 0)
    entry << ", \"bytes_per_second\": " << Number(static_cast<double>(run.bytes) / run.real_seconds);
  // Counters become keys of the entry itself, beside the times, and are not divided by the
  // iterations.
  for (const auto& [name, value] : run.counters) entry << ", " << JsonText(name) << ": " << Number(value);
  if (!run.error.empty()) entry << ", \"error_occurred\": true, \"error_message\": " << JsonText(run.error);
  entry << "}";
  return entry.str();
}

// The aggregate of the repetitions by `pick` over each one's time per iteration.
Measured Aggregate(const std::vector<Measured>& runs, double (*pick)(std::vector<double>)) {
  // The counters, and the empty error, come from the first repetition; they are not averaged.
  Measured result = runs.front();
  std::vector<double> real, cpu;
  for (const Measured& run : runs) {
    real.push_back(run.real_seconds / static_cast<double>(run.iterations));
    cpu.push_back(run.cpu_seconds / static_cast<double>(run.iterations));
  }
  // The seconds below are already per iteration, so a count of 1 makes Entry's division leave them
  // alone.
  result.iterations = 1;
  result.real_seconds = pick(real);
  result.cpu_seconds = pick(cpu);
  // Zero makes Entry leave out bytes_per_second, which would otherwise divide a whole run's bytes
  // by one iteration's time.
  result.bytes = 0;
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // Needs at least one value. For 1, 2, 3, 10 the middle index is 2, giving (2 + 3) / 2 = 2.5.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Mean(std::vector<double> values) {
  double sum = 0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

bool Matches(const std::string& name) {
  if (options.filter.empty() || options.filter == "all" || options.filter == ".") return true;
  const bool negative = options.filter.front() == '-';
  const std::regex pattern(negative ? options.filter.substr(1) : options.filter, std::regex::extended);
  // The pattern may match anywhere in the name. A leading minus inverts the result: -Memcpy keeps
  // the names that do not contain Memcpy.
  return std::regex_search(name, pattern) != negative;
}

bool TakeOption(const char* argument, const char* name, std::string& value) {
  const std::size_t size = std::strlen(name);
  // Requiring the equals sign right after the name keeps --benchmark_out from also taking
  // --benchmark_out_format=json.
  if (std::strncmp(argument, name, size) != 0 || argument[size] != '=') return false;
  value = argument + size + 1;
  return true;
}

}  // namespace

void State::Start() {
  real_start_ = RealNow();
  cpu_start_ = CpuNow();
}

void State::Stop() {
  // The first stop counts; a later one leaves the recorded times as they are.
  if (stopped_) return;
  stopped_ = true;
  real_seconds_ = RealNow() - real_start_;
  // Thread times come in the system's ticks: a short run may read none, never less than none.
  cpu_seconds_ = std::max(0.0, CpuNow() - cpu_start_);
}

namespace internal {

Benchmark* Register(Benchmark* benchmark) {
  // Takes ownership. The returned pointer stays valid as the list grows, since only the
  // unique_ptrs move, so callers can go on chaining Unit or Arg.
  Registered().emplace_back(benchmark);
  return benchmark;
}

}  // namespace internal

void Initialize(int* argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    std::string value;
    if (TakeOption(argv[i], "--benchmark_filter", value)) {
      options.filter = value;
    } else if (TakeOption(argv[i], "--benchmark_min_time", value)) {
      // Accepts both 0.5 and 0.5s. Text that is not a number makes std::stod throw.
      if (!value.empty() && value.back() == 's') value.pop_back();
      options.min_time = std::stod(value);
    } else if (TakeOption(argv[i], "--benchmark_repetitions", value)) {
      // At least one repetition, so the runs list is never empty when its front or back is read.
      options.repetitions = std::max(1, std::stoi(value));
    } else if (TakeOption(argv[i], "--benchmark_report_aggregates_only", value)) {
      options.aggregates_only = value == "true" || value == "1";
    } else if (TakeOption(argv[i], "--benchmark_out", value)) {
      options.out = value;
    } else if (TakeOption(argv[i], "--benchmark_out_format", value)) {
      options.out_format = value;
    } else {
      // Unknown arguments slide down in their order. kept never passes i, so no unread argument is
      // overwritten.
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
}

bool ReportUnrecognizedArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::cerr << argv[0] << ": unrecognized command-line flag: " << argv[i] << "\n";
  return argc > 1;
}

void RunSpecifiedBenchmarks() {
  std::vector<std::string> entries;
  std::printf("%-70s %15s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
  for (const auto& benchmark : Registered()) {
    std::vector<std::vector<std::int64_t>> all_args = benchmark->args();
    // A benchmark without arguments still runs once, with an empty set, under its plain name.
    if (all_args.empty()) all_args.emplace_back();
    for (const auto& args : all_args) {
      const std::string run_name = RunName(*benchmark, args);
      if (!Matches(run_name)) continue;
      std::vector<Measured> runs;
      for (int repetition = 0; repetition < options.repetitions; ++repetition) {
        runs.push_back(Calibrated(*benchmark, args));
        // Valid only within this pass: the next push_back may move the elements.
        const Measured& run = runs.back();
        const double scale = UnitScale(benchmark->unit()) / static_cast<double>(run.iterations);
        if (!run.error.empty())
          std::printf("%-70s ERROR: %s\n", run_name.c_str(), run.error.c_str());
        else if (!options.aggregates_only || options.repetitions == 1)
          std::printf("%-70s %12.4g %-2s %12.4g %-2s %12lld\n", run_name.c_str(), run.real_seconds * scale,
                      UnitName(benchmark->unit()), run.cpu_seconds * scale, UnitName(benchmark->unit()),
                      static_cast<long long>(run.iterations));
        if (!options.aggregates_only)
          entries.push_back(Entry(run_name, "", options.repetitions, repetition, run, benchmark->unit()));
        // A failed repetition ends the series, and the test below then skips the aggregates.
        if (!run.error.empty()) break;
      }
      if (options.repetitions > 1 && runs.back().error.empty()) {
        using Pick = double (*)(std::vector<double>);
        for (const auto& [name, pick] :
             {std::pair<const char*, Pick>{"mean", Mean}, std::pair<const char*, Pick>{"median", Median}}) {
          const Measured aggregate = Aggregate(runs, pick);
          const double scale = UnitScale(benchmark->unit());
          std::printf("%-70s %12.4g %-2s %12.4g %-2s\n", (run_name + "_" + name).c_str(),
                      aggregate.real_seconds * scale, UnitName(benchmark->unit()), aggregate.cpu_seconds * scale,
                      UnitName(benchmark->unit()));
          entries.push_back(Entry(run_name, name, options.repetitions, 0, aggregate, benchmark->unit()));
        }
      } else if (options.aggregates_only) {
        // One repetition, or one that failed: the run itself.
        entries.push_back(Entry(run_name, "", options.repetitions, 0, runs.back(), benchmark->unit()));
      }
      // Shows finished rows while later benchmarks still run, even when the output is redirected.
      std::fflush(stdout);
    }
  }
  if (options.out.empty()) return;
  std::ofstream out(options.out, std::ios::binary | std::ios::trunc);
  out << "{\n  \"context\": {\"library\": \"the benchmark program's own timing\", \"repetitions\": "
      << options.repetitions << "},\n  \"benchmarks\": [\n";
  for (std::size_t i = 0; i < entries.size(); ++i) out << entries[i] << (i + 1 < entries.size() ? ",\n" : "\n");
  out << "  ]\n}\n";
  // Also catches a file that could not be opened, as the stream stays failed through the writes.
  // The failure is only reported; the function returns normally.
  if (!out.flush()) std::cerr << "cannot write " << options.out << "\n";
}

// Destroys the benchmarks, so pointers handed out by Register must not be used afterwards.
void Shutdown() { Registered().clear(); }

}  // namespace benchmark
