// The ini reader on installer state files of 4 KiB to 64 MiB in several shapes: a parse and 1,000
// lookups, through the reader's own lookups, against inih parsing the same text into
// case-insensitive maps (std::map and std::unordered_map, the faster judged) and answering the
// same lookups from them; a memcpy of the text is the floor. The lookups are checked to answer
// alike before anything is timed.
//
// The shapes: the project's state file (StateFileText, its names mostly in order), and the names
// in order, in reverse, shuffled, shuffled with the two part lists holding 45 % of the bytes, many
// small sections with long common prefixes, and one section of 100,000 keys (ShapedStateFileText).
// Every row is judged on its worst shape.
//
// On Windows inih gives way to the system's own reader: GetPrivateProfileStringW answering the
// same 1,000 lookups from the state file on disk, beside the reader loading that file and
// answering them. The files of 16 and 64 MiB are left out there: making and checking them took
// a minute under Wine, and the per-byte rows they serve are the 64-bit build's.

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#else
#include <ini.h>
#include <strings.h>
#endif

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "config_text/ini_document.h"
#include "frame/text_conversion.h"

namespace {

constexpr int kLookups = 1000;
#ifdef _WIN32
constexpr std::size_t kSizes[] = {4 << 10, 256 << 10};
#else
constexpr std::size_t kSizes[] = {4 << 10, 256 << 10, 16 << 20, 64 << 20};
#endif

// The input shapes, by the name their benchmarks carry.
struct Shape {
  const char* slug;
  bool project_file;  // StateFileText rather than ShapedStateFileText
  bench::IniShape shape;
};
constexpr Shape kShapes[] = {
    {"state", true, bench::IniShape::kInOrder},
    {"in_order", false, bench::IniShape::kInOrder},
    {"reverse", false, bench::IniShape::kReverse},
    {"shuffled", false, bench::IniShape::kShuffled},
    {"few_large_tables", false, bench::IniShape::kFewLargeTables},
    {"many_small_sections", false, bench::IniShape::kManySmallSections},
    {"one_large_section", false, bench::IniShape::kOneLargeSection},
};

#ifndef _WIN32
// inih's peer, as its own examples use it: the handler keeps the section it stored into last and
// looks a section up only when the name changes.
struct CaseInsensitiveLess {
  bool operator()(const std::string& left, const std::string& right) const {
    return ::strcasecmp(left.c_str(), right.c_str()) < 0;
  }
};
struct CaseInsensitiveHash {
  std::size_t operator()(const std::string& text) const noexcept {
    std::size_t hash = 14695981039346656037u;
    for (const char c : text)
      hash = (hash ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c)) * 1099511628211u;
    return hash;
  }
};
struct CaseInsensitiveEqual {
  bool operator()(const std::string& left, const std::string& right) const {
    return left.size() == right.size() && ::strncasecmp(left.data(), right.data(), left.size()) == 0;
  }
};

template <class Section, class Document>
struct InihReader {
  Document document;
  std::string current_name;
  Section* current = nullptr;

  static int Store(void* user, const char* section, const char* name, const char* value) {
    auto& reader = *static_cast<InihReader*>(user);
    if (reader.current == nullptr || reader.current_name != section) {
      reader.current_name = section;
      reader.current = &reader.document[reader.current_name];
    }
    (*reader.current)[name] = value;
    return 1;
  }

  [[nodiscard]] const std::string* Find(const std::string& section, const std::string& key) const {
    const auto found_section = document.find(section);
    if (found_section == document.end()) return nullptr;
    const auto found = found_section->second.find(key);
    return found == found_section->second.end() ? nullptr : &found->second;
  }
};

using InihMapSection = std::map<std::string, std::string, CaseInsensitiveLess>;
using InihMap = InihReader<InihMapSection, std::map<std::string, InihMapSection, CaseInsensitiveLess>>;
using InihHashSection = std::unordered_map<std::string, std::string, CaseInsensitiveHash, CaseInsensitiveEqual>;
using InihHash =
    InihReader<InihHashSection,
               std::unordered_map<std::string, InihHashSection, CaseInsensitiveHash, CaseInsensitiveEqual>>;

#endif

// One shape and size's input: the text, its lookups in both forms.
struct Input {
  std::string text;
  std::vector<std::pair<std::string, std::string>> lookups;
  std::vector<std::pair<std::u16string, std::u16string>> wide_lookups;

  [[nodiscard]] std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

const Input& InputOf(const Shape& shape, std::size_t size) {
  static std::map<std::pair<std::string, std::size_t>, Input> inputs;
  Input& input = inputs[{shape.slug, size}];
  if (input.text.empty()) {
    if (shape.project_file)
      // The smallest file is an installation's own; the larger ones hold a long history of products.
      input.text = size <= 4096 ? bench::StateFileText(8, 2, 4096) : bench::StateFileText(150, 8, size);
    else
      input.text = bench::ShapedStateFileText(shape.shape, size);
    input.lookups = bench::IniLookups(input.text, kLookups);
    for (const auto& [section, key] : input.lookups)
      input.wide_lookups.emplace_back(vtx::to_wide(section), vtx::to_wide(key));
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

#ifndef _WIN32
template <class Reader>
std::vector<std::string> InihAnswers(const Input& input) {
  Reader reader;
  if (ini_parse_string(input.text.c_str(), Reader::Store, &reader) != 0) return {};
  std::vector<std::string> answers;
  for (const auto& [section, key] : input.lookups) {
    const std::string* found = reader.Find(section, key);
    answers.push_back(found ? *found : "-");
  }
  return answers;
}

std::string CheckInput(const Shape& shape, std::size_t size) {
  const Input& input = InputOf(shape, size);
  const auto inih = InihAnswers<InihMap>(input);
  if (inih.size() != input.lookups.size()) return std::string("inih did not parse the text of ") + shape.slug;
  if (InihAnswers<InihHash>(input) != inih) return std::string("inih's two maps differ on ") + shape.slug;
  for (const auto& ours : {OwnAnswers(input), CreatingLookupAnswers(input)})
    for (std::size_t i = 0; i < inih.size(); ++i)
      if (ours[i] != inih[i])
        return std::string(shape.slug) + " [" + input.lookups[i].first + "] " + input.lookups[i].second + ": \"" +
               ours[i] + "\" against inih's \"" + inih[i] + "\"";
  return {};
}

// Every shape up to 16 MiB; at 64 MiB the project's file, the shape of the large tables and that of
// the many small sections, which hold what the other shapes hold at 16 MiB, so that the checks
// stay within seconds.
const bool checked = bench::AddCheck("ini lookups", [] {
  for (const Shape& shape : kShapes)
    for (const std::size_t size : kSizes) {
      if (size > (16 << 20) && !shape.project_file && shape.shape != bench::IniShape::kFewLargeTables &&
          shape.shape != bench::IniShape::kManySmallSections)
        continue;
      if (std::string difference = CheckInput(shape, size); !difference.empty()) return difference;
    }
  return std::string();
});

#endif

void SetBytes(benchmark::State& state, const Input& input) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text.size()));
  state.counters["bytes"] = static_cast<double>(input.text.size());
}

// The reader's own lookups on a document taken as constant: no section is made, no value copied.
void IniOwn(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(input.bytes());
    const vtx::IniDocument& lookups = document;
    std::size_t answered = 0;
    for (const auto& [section, key] : input.wide_lookups)
      answered += lookups.Section(section).GetStringView(key, u"").size();
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

// The same through Section(...).GetString(...) of a document that may grow: a missing section is
// made, every answer copied.
void IniOwnCreatingLookup(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(input.bytes());
    std::size_t answered = 0;
    for (const auto& [section, key] : input.wide_lookups)
      answered += document.Section(section).GetString(key, u"").size();
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

void IniParseOnly(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    vtx::IniDocument document;
    document.Parse(input.bytes());
    benchmark::DoNotOptimize(document);
  }
  SetBytes(state, input);
}

#ifndef _WIN32
template <class Reader>
void IniInih(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    Reader reader;
    ini_parse_string(input.text.c_str(), Reader::Store, &reader);
    std::size_t answered = 0;
    for (const auto& [section, key] : input.lookups) {
      const std::string* found = reader.Find(section, key);
      answered += found ? found->size() : 0;
    }
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

#endif

void IniMemcpy(benchmark::State& state, std::size_t size) {
  const Input& input = InputOf(kShapes[0], size);
  std::string copy(input.text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), input.text.data(), input.text.size());
    benchmark::ClobberMemory();
  }
  SetBytes(state, input);
}

#ifdef _WIN32
// The project's state file on disk for both readers, removed at the end of the run: as it is for
// the reader, and as UTF-16 with its byte order mark for GetPrivateProfileStringW, which reads a
// file without one in the ANSI code page and would take the non-ASCII names apart.
constexpr std::size_t kProfileSizes[] = {4 << 10, 256 << 10};

class StateFiles {
 public:
  explicit StateFiles(std::size_t size) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    const std::wstring base = std::wstring(folder, length) + L"gamification-ini-bench-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(size);
    utf8_ = base + L".ini";
    utf16_ = base + L"-utf16.ini";
    const Input& input = InputOf(kShapes[0], size);
    std::u16string wide = vtx::to_wide(input.text);
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : wide) {
      utf16 += static_cast<char>(unit & 0xFF);
      utf16 += static_cast<char>(unit >> 8);
    }
    written_ = Write(utf8_, input.text) && Write(utf16_, utf16);
  }
  ~StateFiles() {
    DeleteFileW(utf8_.c_str());
    DeleteFileW(utf16_.c_str());
  }
  StateFiles(const StateFiles&) = delete;
  StateFiles& operator=(const StateFiles&) = delete;

  [[nodiscard]] bool written() const { return written_; }
  [[nodiscard]] std::u16string utf8_path() const { return {utf8_.begin(), utf8_.end()}; }
  [[nodiscard]] const wchar_t* utf16_path() const { return utf16_.c_str(); }

 private:
  static bool Write(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
  }

  std::wstring utf8_;
  std::wstring utf16_;
  bool written_ = false;
};

const StateFiles& FilesOf(std::size_t size) {
  static std::map<std::size_t, std::unique_ptr<StateFiles>> files;
  auto& made = files[size];
  if (!made) made = std::make_unique<StateFiles>(size);
  return *made;
}

// Room for any value of the state files.
constexpr DWORD kProfileRoom = 4096;

std::vector<std::string> ProfileAnswers(const Input& input, const StateFiles& files) {
  std::vector<std::string> answers;
  std::vector<wchar_t> value(kProfileRoom);
  for (const auto& [section, key] : input.wide_lookups) {
    const DWORD size = GetPrivateProfileStringW(reinterpret_cast<const wchar_t*>(section.c_str()),
                                                reinterpret_cast<const wchar_t*>(key.c_str()), L"-", value.data(),
                                                kProfileRoom, files.utf16_path());
    answers.push_back(vtx::to_narrow(std::u16string(reinterpret_cast<const char16_t*>(value.data()), size)));
  }
  return answers;
}

std::vector<std::string> LoadedAnswers(const Input& input, const StateFiles& files) {
  vtx::IniDocument document;
  if (!document.Load(files.utf8_path())) return {};
  const vtx::IniDocument& lookups = document;
  std::vector<std::string> answers;
  for (const auto& [section, key] : input.wide_lookups)
    answers.push_back(vtx::to_narrow(lookups.Section(section).GetStringView(key, u"-")));
  return answers;
}

// The reader's two lookups agree on every shape; on the state files, both agree with
// GetPrivateProfileStringW, and so does the reader loading the file.
const bool checked = bench::AddCheck("ini lookups against GetPrivateProfileStringW", [] {
  for (const Shape& shape : kShapes)
    for (const std::size_t size : kSizes) {
      const Input& input = InputOf(shape, size);
      if (OwnAnswers(input) != CreatingLookupAnswers(input))
        return std::string("the reader's two lookups differ on ") + shape.slug;
    }
  for (const std::size_t size : kProfileSizes) {
    const Input& input = InputOf(kShapes[0], size);
    const StateFiles& files = FilesOf(size);
    if (!files.written()) return std::string("the state files could not be written");
    const auto system = ProfileAnswers(input, files);
    for (const auto& ours : {OwnAnswers(input), LoadedAnswers(input, files)}) {
      if (ours.size() != system.size()) return std::string("the reader did not load the state file");
      for (std::size_t i = 0; i < system.size(); ++i)
        if (ours[i] != system[i])
          return "[" + input.lookups[i].first + "] " + input.lookups[i].second + ": \"" + ours[i] +
                 "\" against GetPrivateProfileStringW's \"" + system[i] + "\"";
    }
  }
  return std::string();
});

// The reader loading the file from disk and answering the lookups.
void IniLoadOwn(benchmark::State& state, std::size_t size) {
  const Input& input = InputOf(kShapes[0], size);
  const StateFiles& files = FilesOf(size);
  const std::u16string path = files.utf8_path();
  for (auto _ : state) {
    vtx::IniDocument document;
    if (!document.Load(path)) state.SkipWithError("the state file did not load");
    const vtx::IniDocument& lookups = document;
    std::size_t answered = 0;
    for (const auto& [section, key] : input.wide_lookups)
      answered += lookups.Section(section).GetStringView(key, u"").size();
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

void IniGetPrivateProfileString(benchmark::State& state, std::size_t size) {
  const Input& input = InputOf(kShapes[0], size);
  const StateFiles& files = FilesOf(size);
  std::vector<wchar_t> value(kProfileRoom);
  for (auto _ : state) {
    std::size_t answered = 0;
    for (const auto& [section, key] : input.wide_lookups)
      answered += GetPrivateProfileStringW(reinterpret_cast<const wchar_t*>(section.c_str()),
                                           reinterpret_cast<const wchar_t*>(key.c_str()), L"", value.data(),
                                           kProfileRoom, files.utf16_path());
    benchmark::DoNotOptimize(answered);
  }
  SetBytes(state, input);
}

const bool profile_registered = [] {
  for (const std::size_t size : kProfileSizes) {
    benchmark::RegisterBenchmark(("BM_IniLoadOwn/state/" + std::to_string(size)).c_str(), [size](
                                                                                              benchmark::State& state) {
      IniLoadOwn(state, size);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_IniGetPrivateProfileString/state/" + std::to_string(size)).c_str(),
                                 [size](benchmark::State& state) { IniGetPrivateProfileString(state, size); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();
#endif

// BM_IniOwn/shuffled/16777216 and the like; the inputs are made when a benchmark first runs.
const bool registered = [] {
  using Body = void (*)(benchmark::State&, const Input&);
  const std::pair<const char*, Body> bodies[] = {
      {"BM_IniOwn", IniOwn},
      {"BM_IniOwnCreatingLookup", IniOwnCreatingLookup},
      {"BM_IniParseOnly", IniParseOnly},
#ifndef _WIN32
      {"BM_IniInihMap", IniInih<InihMap>},
      {"BM_IniInihUnorderedMap", IniInih<InihHash>},
#endif
  };
  for (const auto& [name, body] : bodies)
    for (const Shape& shape : kShapes)
      for (const std::size_t size : kSizes)
        benchmark::RegisterBenchmark(
            (std::string(name) + "/" + shape.slug + "/" + std::to_string(size)).c_str(),
            [body, &shape, size](benchmark::State& state) { body(state, InputOf(shape, size)); })
            ->Unit(benchmark::kMicrosecond);
  for (const std::size_t size : kSizes)
    benchmark::RegisterBenchmark(("BM_IniMemcpy/" + std::to_string(size)).c_str(), [size](benchmark::State& state) {
      IniMemcpy(state, size);
    })->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
