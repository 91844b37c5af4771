// The fingerprint's costs beside peers in the same run: MD5 against OpenSSL's at 64 B, 4 KiB and
// 1 MiB; a cached call against entering a critical section and copying 48 bytes (what a cached
// call does at least); and the first computation on the example machine.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "fingerprint/fingerprint_computation.h"
#include "fingerprint/hardware_fingerprint.h"
#include "fingerprint/md5.h"
#include "platform/backends.h"
#include "platform/critical_section.h"
#include "platform/emulated/emulated_machine.h"

namespace {

std::vector<std::uint8_t> Message(std::size_t size) {
  std::vector<std::uint8_t> message(size);
  for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return message;
}

const bool md5_checked = bench::AddCheck("MD5", [] {
  for (const std::size_t size : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
    const auto message = Message(size);
    unsigned char digest[16];
    unsigned int digest_size = 0;
    EVP_Digest(message.data(), message.size(), digest, &digest_size, EVP_md5(), nullptr);
    const auto ours = vtx::fingerprint::Md5Of(message);
    if (digest_size != sizeof digest || std::memcmp(ours.data(), digest, sizeof digest) != 0)
      return "the digests of " + std::to_string(size) + " bytes differ";
  }
  return std::string();
});

void BM_Md5Own(benchmark::State& state) {
  const auto message = Message(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vtx::fingerprint::Md5Of(message));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Own)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Md5OpenSsl(benchmark::State& state) {
  const auto message = Message(static_cast<std::size_t>(state.range(0)));
  unsigned char digest[16];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_Digest(message.data(), message.size(), digest, &size, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5OpenSsl)->Arg(64)->Arg(4096)->Arg(1 << 20);

struct ExampleMachine {
  vtx::platform::emulated::EmulatedMachine machine{GAMIFICATION_EXAMPLE_MACHINE};
  vtx::platform::ScopedBackends scope{machine.backends()};
};

void BM_FirstComputation(benchmark::State& state) {
  ExampleMachine example;
  for (auto _ : state) benchmark::DoNotOptimize(vtx::fingerprint::ComputeHardwareFingerprint());
}
BENCHMARK(BM_FirstComputation);

const bool cache_checked = bench::AddCheck("cached fingerprint", [] {
  ExampleMachine example;
  vtx::fingerprint::HardwareFingerprint parts{};
  vtx::fingerprint::Md5Digest combined{};
  vtx::fingerprint::GetHardwareFingerprint(&combined, &parts);
  vtx::fingerprint::HardwareFingerprint again{};
  vtx::fingerprint::Md5Digest combined_again{};
  vtx::fingerprint::GetHardwareFingerprint(&combined_again, &again);
  if (std::memcmp(&parts, &again, sizeof parts) != 0 || combined != combined_again)
    return std::string("two cached calls answer differently");
  return std::string();
});

void BM_CachedCall(benchmark::State& state) {
  ExampleMachine example;
  vtx::fingerprint::HardwareFingerprint parts{};
  vtx::fingerprint::Md5Digest combined{};
  vtx::fingerprint::GetHardwareFingerprint(&combined, &parts);  // fills the cache
  for (auto _ : state) {
    vtx::fingerprint::GetHardwareFingerprint(&combined, &parts);
    benchmark::DoNotOptimize(parts);
    benchmark::DoNotOptimize(combined);
  }
}
BENCHMARK(BM_CachedCall);

void BM_CriticalSectionAndCopy48(benchmark::State& state) {
  static vtx::platform::CriticalSection section(4000);
  static std::uint8_t source[48] = {1, 2, 3};
  std::uint8_t target[48];
  for (auto _ : state) {
    vtx::platform::CriticalSectionGuard guard(section);
    std::memcpy(target, source, sizeof target);
    benchmark::DoNotOptimize(target);
  }
}
BENCHMARK(BM_CriticalSectionAndCopy48);

}  // namespace
