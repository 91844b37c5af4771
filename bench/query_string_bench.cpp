// EncodeQueryString of analytics hits against libcurl's curl_easy_escape doing the same job, with
// a memcpy of the hit's bytes as the floor: the typical hit, and hits of other shapes from a
// seeded generator (a share of bytes that need escaping, ASCII or UTF-8). Only the ratios within
// one run mean anything.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <stdexcept>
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

// A hit shaped like the typical one (its fourteen keys, values of 2 to 40 bytes, about 350 bytes
// in all) whose value bytes need escaping in the share `escaping_percent` (0 to 100). In an ASCII
// hit an escaping byte is one of the blank and the reserved and control characters; in a UTF-8
// hit it is a byte of a character of 2 to 4 bytes (Latin, Greek, CJK, pictographs), so the
// characters there take the share's bytes. Bytes that pass are letters, digits and "-._~".
// The same seed and shape give the same hit.
QueryParameters ShapedHit(int escaping_percent, bool utf8) {
  std::mt19937 random(bench::kSeed + 3 + static_cast<unsigned>(escaping_percent) * 2 + (utf8 ? 1 : 0));
  static constexpr char kPassing[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  static constexpr char kEscapingAscii[] = " !\"#$%&'()*+,/:;<=>?@[\\]^`{|}\t\n\r\x01\x7f";
  static constexpr const char* kCharacters[] = {"\xC3\xA9",     "\xCE\xB1",     "\xD0\x96",
                                                "\xE4\xB8\xAD", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  QueryParameters hit;
  for (const auto& [key, typical_value] : TypicalHit()) {
    const std::size_t size = std::max<std::size_t>(2, typical_value.size() + random() % 5) - 2;
    std::string value;
    while (value.size() < size) {
      if (static_cast<int>(random() % 100) >= escaping_percent) {
        value += kPassing[random() % (sizeof kPassing - 1)];
      } else if (!utf8) {
        value += kEscapingAscii[random() % (sizeof kEscapingAscii - 1)];
      } else {
        // A character's bytes all escape; the share counts them all, so a character of n bytes
        // stands for n draws.
        const char* character = kCharacters[random() % std::size(kCharacters)];
        value += character;
        for (std::size_t extra = std::strlen(character) - 1; extra > 0; --extra) random();
      }
    }
    hit.emplace_back(key, std::move(value));
  }
  return hit;
}

// The shapes every encoder row runs on: the share of escaping bytes, and whether they are UTF-8.
struct HitShape {
  int escaping_percent;
  bool utf8;
};
constexpr HitShape kHitShapes[] = {{0, false}, {5, false}, {25, false}, {100, false},
                                   {5, true},  {25, true}, {100, true}};

const QueryParameters& HitOfShape(const benchmark::State& state) {
  static std::vector<QueryParameters> hits = [] {
    std::vector<QueryParameters> made;
    for (const HitShape& shape : kHitShapes) made.push_back(ShapedHit(shape.escaping_percent, shape.utf8));
    return made;
  }();
  for (std::size_t i = 0; i < std::size(kHitShapes); ++i)
    if (kHitShapes[i].escaping_percent == state.range(0) && kHitShapes[i].utf8 == (state.range(1) != 0)) return hits[i];
  throw std::invalid_argument("no such hit shape");
}

void HitShapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"escaping", "utf8"});
  for (const HitShape& shape : kHitShapes) benchmark->Args({shape.escaping_percent, shape.utf8 ? 1 : 0});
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

const bool shapes_checked = bench::AddCheck("query string, hit shapes", [] {
  CURL* curl = curl_easy_init();
  std::string difference;
  for (const HitShape& shape : kHitShapes) {
    const QueryParameters hit = ShapedHit(shape.escaping_percent, shape.utf8);
    difference = bench::Difference(EncodeQueryString(hit), CurlEncode(curl, hit));
    if (!difference.empty()) {
      difference = std::to_string(shape.escaping_percent) + (shape.utf8 ? "% UTF-8: " : "% ASCII: ") + difference;
      break;
    }
  }
  curl_easy_cleanup(curl);
  return difference;
});

void BM_EncodeQueryStringShaped(benchmark::State& state) {
  const QueryParameters& hit = HitOfShape(state);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeQueryString(hit));
}
BENCHMARK(BM_EncodeQueryStringShaped)->Apply(HitShapes);

void BM_CurlEasyEscapeShaped(benchmark::State& state) {
  CURL* curl = curl_easy_init();
  const QueryParameters& hit = HitOfShape(state);
  for (auto _ : state) benchmark::DoNotOptimize(CurlEncode(curl, hit));
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_CurlEasyEscapeShaped)->Apply(HitShapes);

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
