#include "platform/portable/capture_record.h"

#include <charconv>
#include <set>
#include <stdexcept>

#include "platform/portable/utf_strings.h"

namespace vtx::platform::portable {
namespace {

constexpr std::string_view kHeader = "gamification capture record 1";
constexpr std::string_view kExplanation =
    "; Every folder and file of this capture, each file with its size in bytes and its SHA-256\n"
    "; digest, and what the capture could not keep. A machine folder that holds this record is\n"
    "; used only while it holds exactly these folders and files, unchanged.\n";
constexpr std::string_view kFolder = "folder ";
constexpr std::string_view kFile = "file ";
constexpr std::string_view kNote = "note ";
constexpr std::size_t kDigestDigits = 64;

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::optional<Sha256Digest> DigestOf(std::string_view text) {
  if (text.size() != kDigestDigits) return std::nullopt;
  Sha256Digest digest{};
  for (std::size_t i = 0; i < kDigestDigits; ++i) {
    const char c = text[i];
    int value = 0;
    if (c >= '0' && c <= '9')
      value = c - '0';
    else if (c >= 'a' && c <= 'f')
      value = c - 'a' + 10;
    else
      return std::nullopt;
    digest[i / 2] = static_cast<std::uint8_t>(digest[i / 2] << 4 | value);
  }
  return digest;
}

}  // namespace

std::optional<std::string> CapturedPathProblem(std::string_view path) {
  if (path.empty()) return "an empty path";
  if (!IsUtf8(path)) return "a path that is not UTF-8 text";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..")
      return "the path \"" + std::string(path) + "\", which leaves or does not name a file below the capture";
    for (const char c : part)
      if (IsControl(c) || c == '\\') return "a path with a control character or a backslash";
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
}

std::string CaptureRecordText(const CaptureRecord& record) {
  std::string text(kHeader);
  text += "\n";
  text += kExplanation;
  const auto checked = [](const std::string& path) -> const std::string& {
    if (const auto problem = CapturedPathProblem(path)) throw std::invalid_argument("no record holds " + *problem);
    return path;
  };
  for (const std::string& folder : record.folders) text += std::string(kFolder) + checked(folder) + "\n";
  for (const CapturedFile& file : record.files)
    text += std::string(kFile) + std::to_string(file.size) + " " + Sha256Text(file.digest) + " " + checked(file.path) +
            "\n";
  for (std::string note : record.notes) {
    for (char& c : note)
      if (IsControl(c)) c = '?';
    text += std::string(kNote) + note + "\n";
  }
  return text;
}

std::string UnfinishedCaptureText() {
  return "gamification capture: unfinished. The capture that writes this folder has not ended (or was stopped);\n"
         "the machine loader refuses the folder while this file is here.\n";
}

std::optional<CaptureRecord> ReadCaptureRecord(std::string_view text, CaptureRecordError& error) {
  CaptureRecord record;
  std::set<std::string, std::less<>> paths;
  std::size_t number = 0;
  const auto fail = [&](std::string reason) {
    error = {number, std::move(reason)};
    return std::nullopt;
  };
  const auto add_path = [&](std::string_view path) -> std::optional<std::string> {
    if (const auto problem = CapturedPathProblem(path)) return "names " + *problem;
    if (!paths.emplace(path).second) return "names \"" + std::string(path) + "\" a second time";
    return std::nullopt;
  };
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return fail("the last line has no line feed: the record is cut short");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (number == 1) {
      if (line != kHeader) return fail("is no capture record: the first line is not \"" + std::string(kHeader) + "\"");
      continue;
    }
    if (line.starts_with(';')) continue;
    if (line.starts_with(kFolder)) {
      const std::string_view path = line.substr(kFolder.size());
      if (const auto problem = add_path(path)) return fail(*problem);
      record.folders.emplace_back(path);
    } else if (line.starts_with(kFile)) {
      std::string_view rest = line.substr(kFile.size());
      CapturedFile file;
      const auto [size_end, size_error] = std::from_chars(rest.data(), rest.data() + rest.size(), file.size);
      const std::size_t size_digits = static_cast<std::size_t>(size_end - rest.data());
      if (size_error != std::errc() || size_digits == 0 || size_digits >= rest.size() || rest[size_digits] != ' ')
        return fail("a file line needs its size, its SHA-256 digest and its path, one blank between them");
      if (file.size > kMostCapturedFileBytes)
        return fail("gives a file of " + std::to_string(file.size) + " bytes, more than a machine file may hold");
      rest.remove_prefix(size_digits + 1);
      const std::optional<Sha256Digest> digest = DigestOf(rest.substr(0, kDigestDigits));
      if (!digest || rest.size() <= kDigestDigits || rest[kDigestDigits] != ' ')
        return fail("a file line's digest is 64 lower-case hexadecimal digits, followed by one blank and the path");
      file.digest = *digest;
      file.path = std::string(rest.substr(kDigestDigits + 1));
      if (const auto problem = add_path(file.path)) return fail(*problem);
      record.files.push_back(std::move(file));
    } else if (line.starts_with(kNote)) {
      record.notes.emplace_back(line.substr(kNote.size()));
    } else {
      return fail("is no line of a capture record (folder, file, note or a comment)");
    }
  }
  if (number == 0) return fail("is empty: no capture record");
  return record;
}

}  // namespace vtx::platform::portable
