#pragma once

// The benchmark program's timing for the Windows build, for which Debian ships no Google
// Benchmark: the part of Google Benchmark's interface that bench/ uses, timing the same way (the
// iterations grown until one run lasts the minimum time, repetitions, their median) and writing
// the same JSON, so that one table reads the runs of both builds. Only what the benchmark files
// of the Windows build call is here; a call beyond it does not compile rather than time wrongly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class State {
 public:
  // What `for (auto _ : state)` iterates: `iterations` runs of the body between the clock's
  // start and stop.
  // Marked unused as Google Benchmark marks it: the loop's variable is there only to be named.
  struct [[gnu::unused]] Value {};
  class Iterator {
   public:
    Iterator(State* state, std::int64_t left) : state_(state), left_(left) {}
    Value operator*() const { return {}; }
    Iterator& operator++() {
      --left_;
      return *this;
    }
    bool operator!=(const Iterator&) const {
      if (left_ > 0 && !state_->skipped_) return true;
      state_->Stop();
      return false;
    }

   private:
    State* state_;
    std::int64_t left_;
  };

  State(std::vector<std::int64_t> ranges, std::int64_t iterations)
      : ranges_(std::move(ranges)), iterations_(iterations) {}

  Iterator begin() {
    Start();
    return {this, iterations_};
  }
  Iterator end() { return {this, 0}; }

  [[nodiscard]] std::int64_t range(std::size_t index = 0) const { return ranges_.at(index); }
  [[nodiscard]] std::int64_t iterations() const { return iterations_; }
  void SetBytesProcessed(std::int64_t bytes) { bytes_processed_ = bytes; }
  void SkipWithError(const char* message) {
    skipped_ = true;
    error_ = message;
  }

  // Written out beside the times, as Google Benchmark writes its user counters.
  std::map<std::string, double> counters;

  // For the runner.
  [[nodiscard]] double real_seconds() const { return real_seconds_; }
  [[nodiscard]] double cpu_seconds() const { return cpu_seconds_; }
  [[nodiscard]] std::int64_t bytes_processed() const { return bytes_processed_; }
  [[nodiscard]] bool skipped() const { return skipped_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  void Start();
  void Stop();

  std::vector<std::int64_t> ranges_;
  std::int64_t iterations_;
  std::int64_t bytes_processed_ = 0;
  bool skipped_ = false;
  bool stopped_ = false;
  std::string error_;
  double real_start_ = 0;
  double cpu_start_ = 0;
  double real_seconds_ = 0;
  double cpu_seconds_ = 0;
};

namespace internal {

class Benchmark {
 public:
  Benchmark(std::string name, std::function<void(State&)> body) : name_(std::move(name)), body_(std::move(body)) {}

  Benchmark* Arg(std::int64_t value) {
    args_.push_back({value});
    return this;
  }
  Benchmark* Args(std::initializer_list<std::int64_t> values) {
    args_.emplace_back(values);
    return this;
  }
  Benchmark* ArgNames(std::initializer_list<std::string> names) {
    arg_names_ = names;
    return this;
  }
  Benchmark* Apply(void (*apply)(Benchmark*)) {
    apply(this);
    return this;
  }
  Benchmark* Unit(TimeUnit unit) {
    unit_ = unit;
    return this;
  }
  Benchmark* Name(std::string name) {
    name_ = std::move(name);
    return this;
  }

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::vector<std::vector<std::int64_t>>& args() const { return args_; }
  [[nodiscard]] const std::vector<std::string>& arg_names() const { return arg_names_; }
  [[nodiscard]] TimeUnit unit() const { return unit_; }
  void Run(State& state) const { body_(state); }

 private:
  std::string name_;
  std::function<void(State&)> body_;
  std::vector<std::vector<std::int64_t>> args_;
  std::vector<std::string> arg_names_;
  TimeUnit unit_ = kNanosecond;
};

Benchmark* Register(Benchmark* benchmark);

}  // namespace internal

template <class Body>
internal::Benchmark* RegisterBenchmark(const char* name, Body body) {
  return internal::Register(new internal::Benchmark(name, std::function<void(State&)>(std::move(body))));
}

// Keeps the compiler from dropping a value it could prove unused, or a store to memory.
template <class T>
inline __attribute__((always_inline)) void DoNotOptimize(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}
template <class T>
inline __attribute__((always_inline)) void DoNotOptimize(T& value) {
  asm volatile("" : "+m,r"(value) : : "memory");
}
inline __attribute__((always_inline)) void ClobberMemory() { asm volatile("" : : : "memory"); }

// Takes the --benchmark_* options out of argv.
void Initialize(int* argc, char** argv);
// True, after naming them on stderr, when argv holds anything but the program.
bool ReportUnrecognizedArguments(int argc, char** argv);
void RunSpecifiedBenchmarks();
void Shutdown();

}  // namespace benchmark

#define VTX_BENCHMARK_CONCAT2(a, b) a##b
#define VTX_BENCHMARK_CONCAT(a, b) VTX_BENCHMARK_CONCAT2(a, b)
#define BENCHMARK(...)                                                                                       \
  [[maybe_unused]] static ::benchmark::internal::Benchmark* VTX_BENCHMARK_CONCAT(vtx_benchmark_, __LINE__) = \
      ::benchmark::internal::Register(                                                                       \
          new ::benchmark::internal::Benchmark(#__VA_ARGS__, std::function<void(::benchmark::State&)>(__VA_ARGS__)))
