// The fingerprint's costs beside peers in the same run: MD5 against each of OpenSSL's call forms
// (on Windows, against CryptoAPI's CALG_MD5 hash) at the sizes the fingerprint hashes and at
// 4 KiB and 1 MiB, and piece by piece as the firmware digest is fed; a cached call against
// entering a critical section and copying 48 bytes (what a cached call does at least); and the
// first computation on the example machine (Linux).

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/md5.h>
#endif

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "fingerprint/fingerprint_computation.h"
#include "fingerprint/hardware_fingerprint.h"
#include "fingerprint/md5.h"
#include "platform/backends.h"
#include "platform/critical_section.h"
#ifndef _WIN32
#include "platform/emulated/emulated_machine.h"
#endif

namespace {

// The legacy MD5 calls are deprecated in OpenSSL 3 but still its fastest forms at small sizes, so
// they are timed beside EVP's.

// Seeded random bytes.
std::vector<std::uint8_t> Message(std::size_t size) {
  std::mt19937 random(bench::kSeed + 5);
  std::vector<std::uint8_t> message(size);
  for (auto& byte : message) byte = static_cast<std::uint8_t>(random());
  return message;
}

// The sizes the fingerprint hashes in one piece: a disk serial number (20), the fingerprint's two
// digests (32), and a block, a page and a large text for scale.
constexpr std::int64_t kMd5Sizes[] = {20, 32, 64, 4096, 1 << 20};

// The firmware digest's input as the fingerprint feeds it: fourteen texts of the firmware tables
// of 0 to 24 bytes, some empty, then the system UUID (16) and the processor id (8), piece by
// piece.
const std::vector<std::vector<std::uint8_t>>& FirmwarePieces() {
  static const std::vector<std::vector<std::uint8_t>> pieces = [] {
    std::mt19937 random(bench::kSeed + 6);
    std::vector<std::vector<std::uint8_t>> made;
    for (int i = 0; i < 14; ++i) {
      std::vector<std::uint8_t> piece(random() % 4 == 0 ? 0 : 4 + random() % 21);
      for (auto& byte : piece) byte = static_cast<std::uint8_t>(' ' + random() % 95);
      if (!piece.empty()) made.push_back(std::move(piece));
    }
    made.emplace_back(16, std::uint8_t{0x5A});
    made.emplace_back(8, std::uint8_t{0xA5});
    return made;
  }();
  return pieces;
}

#ifndef _WIN32
// OpenSSL's call forms, each the way a caller that knows it would use it.
void Md5OneShot(const std::vector<std::uint8_t>& message, unsigned char* digest) {
  MD5(message.data(), message.size(), digest);
}

void Md5InitUpdateFinal(const std::vector<std::uint8_t>& message, unsigned char* digest) {
  MD5_CTX context;
  MD5_Init(&context);
  MD5_Update(&context, message.data(), message.size());
  MD5_Final(digest, &context);
}

void Md5EvpDigest(const std::vector<std::uint8_t>& message, unsigned char* digest) {
  unsigned int size = 0;
  EVP_Digest(message.data(), message.size(), digest, &size, EVP_md5(), nullptr);
}

// One context and the fetched algorithm, made once and used again for every message.
struct EvpContext {
  EvpContext() : md5(EVP_MD_fetch(nullptr, "MD5", nullptr)), context(EVP_MD_CTX_new()) {}
  ~EvpContext() {
    EVP_MD_CTX_free(context);
    EVP_MD_free(md5);
  }
  EVP_MD* md5;
  EVP_MD_CTX* context;
};

EvpContext& ReusedContext() {
  static EvpContext reused;
  return reused;
}

void Md5EvpReused(const std::vector<std::uint8_t>& message, unsigned char* digest) {
  EvpContext& reused = ReusedContext();
  unsigned int size = 0;
  EVP_DigestInit_ex(reused.context, reused.md5, nullptr);
  EVP_DigestUpdate(reused.context, message.data(), message.size());
  EVP_DigestFinal_ex(reused.context, digest, &size);
}

using OpenSslForm = void (*)(const std::vector<std::uint8_t>&, unsigned char*);
constexpr std::pair<const char*, OpenSslForm> kOpenSslForms[] = {{"MD5()", Md5OneShot},
                                                                 {"MD5_Init/Update/Final", Md5InitUpdateFinal},
                                                                 {"EVP_Digest", Md5EvpDigest},
                                                                 {"EVP_MD_CTX reused", Md5EvpReused}};

const bool md5_checked = bench::AddCheck("MD5", [] {
  for (const std::int64_t size : kMd5Sizes) {
    const auto message = Message(static_cast<std::size_t>(size));
    const auto ours = vtx::fingerprint::Md5Of(message);
    for (const auto& [name, form] : kOpenSslForms) {
      unsigned char digest[16];
      form(message, digest);
      if (std::memcmp(ours.data(), digest, sizeof digest) != 0)
        return std::string("the digests of ") + std::to_string(size) + " bytes differ from " + name;
    }
  }
  vtx::fingerprint::Md5 streamed;
  MD5_CTX context;
  MD5_Init(&context);
  for (const auto& piece : FirmwarePieces()) {
    streamed.Update(piece.data(), piece.size());
    MD5_Update(&context, piece.data(), piece.size());
  }
  unsigned char digest[16];
  MD5_Final(digest, &context);
  if (std::memcmp(streamed.Finish().data(), digest, sizeof digest) != 0)
    return std::string("the digests of the firmware pieces differ");
  return std::string();
});

#endif

void SetMd5Bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Md5Own(benchmark::State& state) {
  const auto message = Message(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vtx::fingerprint::Md5Of(message));
  SetMd5Bytes(state);
}

#ifndef _WIN32
template <OpenSslForm form>
void BM_Md5OpenSsl(benchmark::State& state) {
  const auto message = Message(static_cast<std::size_t>(state.range(0)));
  unsigned char digest[16];
  for (auto _ : state) {
    form(message, digest);
    benchmark::DoNotOptimize(digest);
  }
  SetMd5Bytes(state);
}

#endif

void Md5Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t size : kMd5Sizes) benchmark->Arg(size);
}
BENCHMARK(BM_Md5Own)->Apply(Md5Sizes);
#ifndef _WIN32
BENCHMARK(BM_Md5OpenSsl<Md5OneShot>)->Name("BM_Md5OpenSslMD5")->Apply(Md5Sizes);
BENCHMARK(BM_Md5OpenSsl<Md5InitUpdateFinal>)->Name("BM_Md5OpenSslInitUpdateFinal")->Apply(Md5Sizes);
BENCHMARK(BM_Md5OpenSsl<Md5EvpDigest>)->Name("BM_Md5OpenSslEvpDigest")->Apply(Md5Sizes);
BENCHMARK(BM_Md5OpenSsl<Md5EvpReused>)->Name("BM_Md5OpenSslEvpReused")->Apply(Md5Sizes);
#endif

// The firmware digest, piece by piece: ours, and OpenSSL's two forms that take pieces.
void BM_Md5OwnFirmwarePieces(benchmark::State& state) {
  const auto& pieces = FirmwarePieces();
  for (auto _ : state) {
    vtx::fingerprint::Md5 md5;
    for (const auto& piece : pieces) md5.Update(piece.data(), piece.size());
    benchmark::DoNotOptimize(md5.Finish());
  }
}
BENCHMARK(BM_Md5OwnFirmwarePieces);

#ifdef _WIN32
// CryptoAPI's MD5 as a caller would use it: the provider acquired once, a hash object made,
// fed, read and destroyed per message (CALG_MD5 objects cannot be reset).
class CryptoApiProvider {
 public:
  CryptoApiProvider() {
    if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) provider_ = 0;
  }
  ~CryptoApiProvider() {
    if (provider_ != 0) CryptReleaseContext(provider_, 0);
  }
  CryptoApiProvider(const CryptoApiProvider&) = delete;
  CryptoApiProvider& operator=(const CryptoApiProvider&) = delete;

  // The digest of the pieces; false when any call fails.
  template <class Pieces>
  bool Md5(const Pieces& pieces, unsigned char (&digest)[16]) const {
    HCRYPTHASH hash = 0;
    if (provider_ == 0 || !CryptCreateHash(provider_, CALG_MD5, 0, 0, &hash)) return false;
    bool done = true;
    for (const auto& piece : pieces)
      done = done && CryptHashData(hash, piece.data(), static_cast<DWORD>(piece.size()), 0);
    DWORD size = sizeof digest;
    done = done && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == sizeof digest;
    CryptDestroyHash(hash);
    return done;
  }

 private:
  HCRYPTPROV provider_ = 0;
};

const CryptoApiProvider& Provider() {
  static const CryptoApiProvider provider;
  return provider;
}

const bool md5_checked = bench::AddCheck("MD5 against CryptoAPI", [] {
  for (const std::int64_t size : kMd5Sizes) {
    const std::vector<std::vector<std::uint8_t>> message = {Message(static_cast<std::size_t>(size))};
    unsigned char digest[16];
    if (!Provider().Md5(message, digest)) return std::string("CryptoAPI's MD5 failed");
    if (std::memcmp(vtx::fingerprint::Md5Of(message.front()).data(), digest, sizeof digest) != 0)
      return "the digests of " + std::to_string(size) + " bytes differ from CryptoAPI's";
  }
  vtx::fingerprint::Md5 streamed;
  for (const auto& piece : FirmwarePieces()) streamed.Update(piece.data(), piece.size());
  unsigned char digest[16];
  if (!Provider().Md5(FirmwarePieces(), digest) || std::memcmp(streamed.Finish().data(), digest, sizeof digest) != 0)
    return std::string("the digests of the firmware pieces differ from CryptoAPI's");
  return std::string();
});

void BM_Md5CryptoApi(benchmark::State& state) {
  const std::vector<std::vector<std::uint8_t>> message = {Message(static_cast<std::size_t>(state.range(0)))};
  unsigned char digest[16];
  for (auto _ : state) {
    if (!Provider().Md5(message, digest)) state.SkipWithError("CryptoAPI's MD5 failed");
    benchmark::DoNotOptimize(digest);
  }
  SetMd5Bytes(state);
}
BENCHMARK(BM_Md5CryptoApi)->Apply(Md5Sizes);

void BM_Md5CryptoApiFirmwarePieces(benchmark::State& state) {
  unsigned char digest[16];
  for (auto _ : state) {
    if (!Provider().Md5(FirmwarePieces(), digest)) state.SkipWithError("CryptoAPI's MD5 failed");
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_Md5CryptoApiFirmwarePieces);
#else

void BM_Md5OpenSslInitUpdateFinalFirmwarePieces(benchmark::State& state) {
  const auto& pieces = FirmwarePieces();
  unsigned char digest[16];
  for (auto _ : state) {
    MD5_CTX context;
    MD5_Init(&context);
    for (const auto& piece : pieces) MD5_Update(&context, piece.data(), piece.size());
    MD5_Final(digest, &context);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_Md5OpenSslInitUpdateFinalFirmwarePieces);

void BM_Md5OpenSslEvpReusedFirmwarePieces(benchmark::State& state) {
  const auto& pieces = FirmwarePieces();
  EvpContext& reused = ReusedContext();
  unsigned char digest[16];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_DigestInit_ex(reused.context, reused.md5, nullptr);
    for (const auto& piece : pieces) EVP_DigestUpdate(reused.context, piece.data(), piece.size());
    EVP_DigestFinal_ex(reused.context, digest, &size);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_Md5OpenSslEvpReusedFirmwarePieces);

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

#endif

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
