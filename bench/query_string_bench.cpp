// EncodeQueryString of a typical analytics hit against libcurl's curl_easy_escape doing the same
// job, with a memcpy of the hit's bytes as the floor. Only the ratios within one run mean
// anything.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "translation/query_string.h"

namespace {

using vtx::event_manager::google_analytics::EncodeQueryString;
using vtx::event_manager::google_analytics::QueryParameters;

// A client-update hit: the fourteen parameters the analytics translator sends.
const QueryParameters& TypicalHit() {
  static const QueryParameters hit = {
      {"v", "1"},
      {"tid", "UA-12345678-1"},
      {"cid", "6f1c2a9e-3b4d-4e8f-9a0b-1c2d3e4f5a6b"},
      {"uid", "3A7F09C1D2E4B5A6978812F3E4D5C6B7A8F9E0D1C2B3A4958677E6F5D4C3B2A1"},
      {"dh", "client.vantor.example"},
      {"ul", "en-US"},
      {"t", "event"},
      {"ec", "Client"},
      {"ea", "ClientUpdate"},
      {"an", "Vantor Small Business Sécurité"},
      {"av", "12.0.1.4567"},
      {"aiid", "{A1B2C3D4-E5F6-4789-ABCD-EF0123456789}/partner=42&src=web"},
      {"cd13", "12.0.0.4321"},
      {"cd14", "12.0.1.4567 (build 2024-06-11 10:20:30)"},
  };
  return hit;
}

std::string CurlEncode(CURL* curl, const QueryParameters& parameters) {
  std::string query;
  for (const auto& [key, value] : parameters) {
    if (!query.empty()) query += '&';
    char* escaped_key = curl_easy_escape(curl, key.data(), static_cast<int>(key.size()));
    char* escaped_value = curl_easy_escape(curl, value.data(), static_cast<int>(value.size()));
    query += escaped_key;
    query += '=';
    query += escaped_value;
    curl_free(escaped_key);
    curl_free(escaped_value);
  }
  return query;
}

void BM_EncodeQueryString(benchmark::State& state) {
  const QueryParameters& hit = TypicalHit();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeQueryString(hit));
}
BENCHMARK(BM_EncodeQueryString);

const bool checked = bench::AddCheck("query string", [] {
  CURL* curl = curl_easy_init();
  const std::string curl_answer = CurlEncode(curl, TypicalHit());
  curl_easy_cleanup(curl);
  return bench::Difference(EncodeQueryString(TypicalHit()), curl_answer);
});

void BM_CurlEasyEscape(benchmark::State& state) {
  CURL* curl = curl_easy_init();
  const QueryParameters& hit = TypicalHit();
  for (auto _ : state) benchmark::DoNotOptimize(CurlEncode(curl, hit));
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_CurlEasyEscape);

// Copying the hit's bytes into a buffer of the encoded size: what no encoder can beat.
void BM_MemcpyOfTheHit(benchmark::State& state) {
  std::string bytes;
  for (const auto& [key, value] : TypicalHit()) bytes += key + "=" + value + "&";
  for (auto _ : state) {
    std::string copy(bytes.size(), '\0');
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_MemcpyOfTheHit);

}  // namespace
