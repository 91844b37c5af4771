// EncodeQueryString of analytics hits against the system's own way of doing the same job, with a
// memcpy of the hit's bytes as the floor: the typical hit, and hits of other shapes from a seeded
// generator (a share of bytes that need escaping, ASCII or UTF-8). On Linux the peer is libcurl's
// curl_easy_escape; on Windows it is shlwapi's UrlEscapeW escaping a URI component as UTF-8, on
// the UTF-16 form of each text, as a Windows caller holding UTF-8 has to give it. Only the ratios
// within one run mean anything.

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#include <shlwapi.h>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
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

#ifndef _WIN32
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

#endif

void BM_EncodeQueryString(benchmark::State& state) {
  const QueryParameters& hit = TypicalHit();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeQueryString(hit));
}
BENCHMARK(BM_EncodeQueryString);

void BM_EncodeQueryStringShaped(benchmark::State& state) {
  const QueryParameters& hit = HitOfShape(state);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeQueryString(hit));
}
BENCHMARK(BM_EncodeQueryStringShaped)->Apply(HitShapes);

#ifndef _WIN32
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
#endif

#ifdef _WIN32
// UrlEscapeW's flags for what EncodeQueryString does: every byte but the unreserved ones of
// RFC 3986 escaped, non-ASCII characters as their UTF-8 bytes (Windows 8 and 7 on; the headers
// of the XP build do not offer them).
constexpr DWORD kUriComponent = 0x00080000 /* URL_ESCAPE_ASCII_URI_COMPONENT */ | 0x00040000 /* URL_ESCAPE_AS_UTF8 */;

// One text by UrlEscapeW: to UTF-16, escaped, and the escaped ASCII back to bytes. The buffers
// are the caller's and kept from call to call, as a caller that encodes many hits keeps them.
struct UrlEscaper {
  std::wstring wide;
  std::wstring escaped;

  bool Append(const std::string& text, std::string& query) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(units) + 1);
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    wide[static_cast<std::size_t>(units)] = L'\0';
    escaped.resize(wide.size() * 9 + 1);  // a unit of a pair takes two escapes of three at most
    DWORD size = static_cast<DWORD>(escaped.size());
    if (FAILED(UrlEscapeW(wide.c_str(), escaped.data(), &size, kUriComponent))) return false;
    // Windows answers ASCII; Wine leaves non-ASCII characters as they are (see Decoded below).
    bool ascii = true;
    for (DWORD i = 0; i < size; ++i) ascii = ascii && escaped[i] < 0x80;
    if (ascii) {
      for (DWORD i = 0; i < size; ++i) query += static_cast<char>(escaped[i]);
      return true;
    }
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, escaped.data(), static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    const std::size_t at = query.size();
    query.resize(at + static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, escaped.data(), static_cast<int>(size), query.data() + at, bytes, nullptr, nullptr);
    return true;
  }

  std::string EncodeText(const std::string& text) {
    std::string escaped_text;
    return Append(text, escaped_text) ? escaped_text : "UrlEscapeW failed";
  }

  std::string Encode(const QueryParameters& parameters) {
    std::string query;
    for (const auto& [key, value] : parameters) {
      if (!query.empty()) query += '&';
      if (!Append(key, query)) return "UrlEscapeW failed";
      query += '=';
      if (!Append(value, query)) return "UrlEscapeW failed";
    }
    return query;
  }
};

// Percent escapes undone; the rest as it is.
std::string Decoded(const std::string& escaped) {
  std::string text;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%' && i + 2 < escaped.size() && std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(escaped[i + 2]))) {
      text += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += escaped[i];
    }
  }
  return text;
}

// Wine's UrlEscapeW escapes less than URL_ESCAPE_ASCII_URI_COMPONENT asks for (it keeps the
// reserved characters and non-ASCII ones as they are), so under Wine the peer is held to a valid
// escaping of each text (decoded, the text again) rather than to our bytes; on Windows, to our
// bytes.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const bool checked = bench::AddCheck("query string against UrlEscapeW", [] {
  UrlEscaper escaper;
  std::vector<QueryParameters> hits = {TypicalHit()};
  for (const HitShape& shape : kHitShapes) hits.push_back(ShapedHit(shape.escaping_percent, shape.utf8));
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const std::string which = i == 0 ? std::string("typical hit: ")
                                     : std::to_string(kHitShapes[i - 1].escaping_percent) +
                                           (kHitShapes[i - 1].utf8 ? "% UTF-8: " : "% ASCII: ");
    if (!UnderWine()) {
      const std::string difference = bench::Difference(EncodeQueryString(hits[i]), escaper.Encode(hits[i]));
      if (!difference.empty()) return which + difference;
      continue;
    }
    for (const auto& [key, value] : hits[i])
      for (const std::string* text : {&key, &value})
        if (Decoded(escaper.EncodeText(*text)) != *text)
          return which + "UrlEscapeW's escaping of \"" + *text + "\" decodes to another text";
  }
  return std::string();
});

void BM_UrlEscapeWShaped(benchmark::State& state) {
  UrlEscaper escaper;
  const QueryParameters& hit = HitOfShape(state);
  for (auto _ : state) benchmark::DoNotOptimize(escaper.Encode(hit));
}
BENCHMARK(BM_UrlEscapeWShaped)->Apply(HitShapes);

void BM_UrlEscapeW(benchmark::State& state) {
  UrlEscaper escaper;
  const QueryParameters& hit = TypicalHit();
  for (auto _ : state) benchmark::DoNotOptimize(escaper.Encode(hit));
}
BENCHMARK(BM_UrlEscapeW);
#endif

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
