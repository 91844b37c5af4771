// UTF-16 to UTF-8 of mixed-script text (surrogate pairs included) at 1 KiB and 1 MiB: the
// portable codec the Linux port converts with, and to_narrow on top of it, against the system's
// own conversion into a buffer of the right size (ICU's u_strToUTF8 on Linux,
// WideCharToMultiByte on Windows); a memcpy of the UTF-8 bytes is the floor.
// A host converts ever other texts rather than one text again and again, which lets the branch
// predictor learn the text: 64 different texts of 1 KiB in turn are timed beside the one.

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/ustring.h>
#endif

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "frame/text_conversion.h"
#include "platform/portable/utf_codec.h"

namespace {

constexpr std::int64_t kSizes[] = {1 << 10, 1 << 20};  // bytes of UTF-16

const std::u16string& TextOf(std::int64_t bytes) {
  static std::map<std::int64_t, std::u16string> texts;
  std::u16string& text = texts[bytes];
  if (text.empty()) text = bench::MixedScriptText(static_cast<std::size_t>(bytes / 2));
  return text;
}

// 64 texts of 512 units, cut from one long text; a pair cut in two loses both halves to blanks,
// as ICU refuses a lone surrogate.
constexpr std::size_t kVariedTexts = 64;
constexpr std::size_t kVariedUnits = 512;

const std::vector<std::u16string>& VariedTexts() {
  static const std::vector<std::u16string> texts = [] {
    const std::u16string all = bench::MixedScriptText(kVariedTexts * kVariedUnits);
    std::vector<std::u16string> cut;
    for (std::size_t i = 0; i < kVariedTexts; ++i) {
      std::u16string text = all.substr(i * kVariedUnits, kVariedUnits);
      if (text.front() >= 0xDC00 && text.front() <= 0xDFFF) text.front() = u' ';
      if (text.back() >= 0xD800 && text.back() <= 0xDBFF) text.back() = u' ';
      cut.push_back(std::move(text));
    }
    return cut;
  }();
  return texts;
}

// The peer's conversion of `text` into `out`, which has room for `capacity` bytes: the bytes
// written, or -1.
#ifdef _WIN32
constexpr const char* kPeer = "WideCharToMultiByte";
constexpr const char* kPeerRow = "WideCharToMultiByte";
inline int PeerToUtf8(const std::u16string& text, char* out, int capacity) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                       static_cast<int>(text.size()), out, capacity, nullptr, nullptr);
  return size == 0 && !text.empty() ? -1 : size;
}
#else
constexpr const char* kPeer = "ICU";
constexpr const char* kPeerRow = "Icu";
inline int PeerToUtf8(const std::u16string& text, char* out, int capacity) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t size = 0;
  u_strToUTF8(out, capacity, &size, text.data(), static_cast<std::int32_t>(text.size()), &status);
  return U_SUCCESS(status) || (out == nullptr && status == U_BUFFER_OVERFLOW_ERROR) ? size : -1;
}
#endif

// The benchmark name of a peer's row: BM_Utf16ToUtf8{Icu,WideCharToMultiByte}SUFFIX.
std::string PeerRow(const char* suffix) { return std::string("BM_Utf16ToUtf8") + kPeerRow + suffix; }

// A check's message: what differs from the peer's answer. Appended piece by piece: GCC 12 takes
// a chain of + for an overlapping copy (-Wrestrict) in the 32-bit build.
std::string Against(std::string what, const std::string& difference) {
  what += " against ";
  what += kPeer;
  what += ": ";
  what += difference;
  return what;
}

std::string PeerUtf8(const std::u16string& text) {
  const int size = PeerToUtf8(text, nullptr, 0);
  if (size < 0) return std::string(kPeer) + " failed";
  std::string out(static_cast<std::size_t>(size), '\0');
  if (PeerToUtf8(text, out.data(), size) != size) return std::string(kPeer) + " failed";
  return out;
}

std::string Codec(const std::u16string& text, int capacity) {
  std::string out(static_cast<std::size_t>(capacity), '\0');
  const int written =
      vtx::platform::portable::WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), capacity);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

const bool checked = bench::AddCheck("UTF-16 to UTF-8", [] {
  for (const std::int64_t size : kSizes) {
    const std::u16string& text = TextOf(size);
    const std::string peer = PeerUtf8(text);
    if (auto difference = bench::Difference(Codec(text, static_cast<int>(peer.size())), peer); !difference.empty())
      return Against("codec", difference);
    if (auto difference = bench::Difference(vtx::to_narrow(text), peer); !difference.empty())
      return Against("to_narrow", difference);
  }
  for (const std::u16string& text : VariedTexts()) {
    const std::string peer = PeerUtf8(text);
    if (auto difference = bench::Difference(Codec(text, static_cast<int>(peer.size())), peer); !difference.empty())
      return Against("codec, one of the varied texts,", difference);
  }
  return std::string();
});

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Into a buffer made beforehand, as the peer gets one: the conversion alone.
void BM_Utf16ToUtf8Codec(benchmark::State& state) {
  const std::u16string& text = TextOf(state.range(0));
  const int capacity = static_cast<int>(PeerUtf8(text).size());
  std::string out(static_cast<std::size_t>(capacity), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vtx::platform::portable::WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), capacity));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_Utf16ToUtf8ToNarrow(benchmark::State& state) {
  const std::u16string& text = TextOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(vtx::to_narrow(text));
  SetBytes(state);
}

void BM_Utf16ToUtf8Peer(benchmark::State& state) {
  const std::u16string& text = TextOf(state.range(0));
  const int capacity = static_cast<int>(PeerUtf8(text).size());
  std::string out(static_cast<std::size_t>(capacity), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeerToUtf8(text, out.data(), capacity));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_Utf16ToUtf8Memcpy(benchmark::State& state) {
  const std::string utf8 = PeerUtf8(TextOf(state.range(0)));
  std::string out(utf8.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), utf8.data(), utf8.size());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// Each text into a buffer of its size, the next text each time.
struct VariedInput {
  std::vector<int> sizes;
  std::vector<std::string> outs;
};

VariedInput MakeVariedInput() {
  VariedInput input;
  for (const std::u16string& text : VariedTexts()) {
    input.sizes.push_back(static_cast<int>(PeerUtf8(text).size()));
    input.outs.emplace_back(static_cast<std::size_t>(input.sizes.back()), '\0');
  }
  return input;
}

void SetVariedBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(2 * kVariedUnits));
}

void BM_Utf16ToUtf8CodecVaried(benchmark::State& state) {
  const std::vector<std::u16string>& texts = VariedTexts();
  VariedInput input = MakeVariedInput();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vtx::platform::portable::WideToUtf8(texts[i].data(), static_cast<int>(texts[i].size()),
                                                                 input.outs[i].data(), input.sizes[i]));
    benchmark::ClobberMemory();
    i = (i + 1) % kVariedTexts;
  }
  SetVariedBytes(state);
}

void BM_Utf16ToUtf8PeerVaried(benchmark::State& state) {
  const std::vector<std::u16string>& texts = VariedTexts();
  VariedInput input = MakeVariedInput();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeerToUtf8(texts[i], input.outs[i].data(), input.sizes[i]));
    benchmark::ClobberMemory();
    i = (i + 1) % kVariedTexts;
  }
  SetVariedBytes(state);
}

// Texts of other shapes, from seeded generators:
//   0  the mixed-script text above (a script drawn afresh for each word, ASCII most often);
//   1  ASCII-heavy: runs of 40 to 400 ASCII characters (words, digits, punctuation), then one
//      word of two to six characters of another script (Latin accents, Cyrillic, CJK, a
//      pictograph as a surrogate pair);
//   2  a script change at every word: each word of two to eight characters in another script
//      than the word before (ASCII, Latin accents, Greek, Cyrillic, Hebrew, CJK, pictographs).
enum TextShape : std::int64_t { kMixedScript = 0, kAsciiRuns = 1, kScriptPerWord = 2 };
constexpr TextShape kTextShapes[] = {kMixedScript, kAsciiRuns, kScriptPerWord};

// A character of `script` (0 ASCII letter, 1 Latin accent, 2 Greek, 3 Cyrillic, 4 Hebrew, 5 CJK,
// 6 pictograph), appended unless it would pass `units`.
void AddCharacter(std::u16string& text, unsigned script, std::mt19937& random, std::size_t units) {
  static constexpr char16_t kFirst[] = {u'a', 0x00C0, 0x0391, 0x0410, 0x05D0, 0x4E00};
  static constexpr unsigned kCount[] = {26, 0x40, 0x30, 0x40, 0x1B, 0x5000};
  if (script < 6) {
    if (text.size() < units) text += static_cast<char16_t>(kFirst[script] + random() % kCount[script]);
  } else if (text.size() + 2 <= units) {
    const char32_t code_point = static_cast<char32_t>(0x1F300 + random() % 0x300);
    text += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
    text += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
  } else if (text.size() < units) {
    text += u'x';
  }
}

std::u16string ShapedText(TextShape shape, std::size_t units) {
  if (shape == kMixedScript) return bench::MixedScriptText(units);
  std::mt19937 random(bench::kSeed + 10 + static_cast<unsigned>(shape));
  std::u16string text;
  unsigned script = 0;
  while (text.size() < units) {
    if (shape == kAsciiRuns) {
      static constexpr char kAscii[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:-()/";
      for (std::size_t run = 40 + random() % 361; run > 0 && text.size() < units; --run)
        text += static_cast<char16_t>(kAscii[random() % (sizeof kAscii - 1)]);
      static constexpr unsigned kOthers[] = {1, 3, 5, 6};
      const unsigned other = kOthers[random() % 4];
      for (std::size_t i = 2 + random() % 5; i > 0; --i) AddCharacter(text, other, random, units);
    } else {
      script = static_cast<unsigned>((script + 1 + random() % 6) % 7);  // never the last word's script
      for (std::size_t i = 2 + random() % 7; i > 0; --i) AddCharacter(text, script, random, units);
    }
    if (text.size() < units) text += u' ';
  }
  return text;
}

const std::u16string& ShapedTextOf(const benchmark::State& state) {
  static std::map<std::pair<std::int64_t, std::int64_t>, std::u16string> texts;
  std::u16string& text = texts[{state.range(0), state.range(1)}];
  if (text.empty())
    text = ShapedText(static_cast<TextShape>(state.range(1)), static_cast<std::size_t>(state.range(0) / 2));
  return text;
}

const bool shapes_checked = bench::AddCheck("UTF-16 to UTF-8, text shapes", [] {
  for (const std::int64_t size : kSizes) {
    for (const TextShape shape : kTextShapes) {
      const std::u16string text = ShapedText(shape, static_cast<std::size_t>(size / 2));
      const std::string peer = PeerUtf8(text);
      const std::string where = "shape " + std::to_string(shape) + ", " + std::to_string(size) + " bytes: ";
      if (auto difference = bench::Difference(Codec(text, static_cast<int>(peer.size())), peer); !difference.empty())
        return Against(where + "codec", difference);
      if (auto difference = bench::Difference(vtx::to_narrow(text), peer); !difference.empty())
        return Against(where + "to_narrow", difference);
    }
  }
  return std::string();
});

void SizesAndShapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"bytes", "shape"});
  for (const std::int64_t size : kSizes)
    for (const TextShape shape : kTextShapes) benchmark->Args({size, shape});
}

void BM_Utf16ToUtf8CodecShaped(benchmark::State& state) {
  const std::u16string& text = ShapedTextOf(state);
  const int capacity = static_cast<int>(PeerUtf8(text).size());
  std::string out(static_cast<std::size_t>(capacity), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vtx::platform::portable::WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), capacity));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

void BM_Utf16ToUtf8PeerShaped(benchmark::State& state) {
  const std::u16string& text = ShapedTextOf(state);
  const int capacity = static_cast<int>(PeerUtf8(text).size());
  std::string out(static_cast<std::size_t>(capacity), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeerToUtf8(text, out.data(), capacity));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}

// What any conversion answering a new std::string costs at least: the codec into a ready buffer
// and the string made of its bytes (one allocation and a copy), the floor of to_narrow's row.
void BM_Utf16ToUtf8CodecIntoStringShaped(benchmark::State& state) {
  const std::u16string& text = ShapedTextOf(state);
  const int capacity = static_cast<int>(PeerUtf8(text).size());
  std::string out(static_cast<std::size_t>(capacity), '\0');
  for (auto _ : state) {
    const int written =
        vtx::platform::portable::WideToUtf8(text.data(), static_cast<int>(text.size()), out.data(), capacity);
    benchmark::DoNotOptimize(std::string(out.data(), static_cast<std::size_t>(written)));
  }
  SetBytes(state);
}

void BM_Utf16ToUtf8ToNarrowShaped(benchmark::State& state) {
  const std::u16string& text = ShapedTextOf(state);
  for (auto _ : state) benchmark::DoNotOptimize(vtx::to_narrow(text));
  SetBytes(state);
}

BENCHMARK(BM_Utf16ToUtf8CodecShaped)->Apply(SizesAndShapes);
BENCHMARK(BM_Utf16ToUtf8PeerShaped)->Name(PeerRow("Shaped"))->Apply(SizesAndShapes);
BENCHMARK(BM_Utf16ToUtf8ToNarrowShaped)->Apply(SizesAndShapes);
BENCHMARK(BM_Utf16ToUtf8CodecIntoStringShaped)->Apply(SizesAndShapes);

BENCHMARK(BM_Utf16ToUtf8Codec)->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK(BM_Utf16ToUtf8CodecVaried);
BENCHMARK(BM_Utf16ToUtf8PeerVaried)->Name(PeerRow("Varied"));
BENCHMARK(BM_Utf16ToUtf8ToNarrow)->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK(BM_Utf16ToUtf8Peer)->Name(PeerRow(""))->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK(BM_Utf16ToUtf8Memcpy)->Arg(kSizes[0])->Arg(kSizes[1]);

}  // namespace
