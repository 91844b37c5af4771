// The emulated machine's environment file against a plain reading of the same decoded text:
// NAME=value lines, blanks around name and value dropped, later ones replacing earlier ones,
// names without regard to ASCII case.
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/emulated/machine_environment.h"
#include "platform/emulated/machine_text.h"

namespace emulated = vtx::platform::emulated;

namespace {

std::u16string Fold(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  emulated::MachineEnvironment environment;
  const auto error = environment.Parse(vtx::fuzz::Bytes(data, size));

  std::string reason;
  const auto text = emulated::DecodeMachineText(vtx::fuzz::Bytes(data, size), reason);
  if (!text) {
    FUZZ_CHECK(error && error->line == 1 && !error->reason.empty());
    return 0;
  }
  // Lines end at CR LF, LF or a lone CR.
  std::vector<std::u16string_view> lines;
  std::u16string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(u"\r\n");
    lines.push_back(rest.substr(0, end));
    if (end == std::u16string_view::npos) break;
    const std::size_t skip = rest[end] == u'\r' && end + 1 < rest.size() && rest[end + 1] == u'\n' ? 2 : 1;
    rest.remove_prefix(end + skip);
  }
  std::map<std::u16string, std::u16string> expected;
  std::size_t bad_line = 0;
  for (std::size_t i = 0; i < lines.size() && bad_line == 0; ++i) {
    const std::u16string_view trimmed = Trim(lines[i]);
    if (trimmed.empty() || trimmed.front() == u';' || trimmed.front() == u'#') continue;
    const std::size_t equals = lines[i].find(u'=');
    if (equals == std::u16string_view::npos || Trim(lines[i].substr(0, equals)).empty()) {
      bad_line = i + 1;
      break;
    }
    expected[Fold(Trim(lines[i].substr(0, equals)))] = std::u16string(Trim(lines[i].substr(equals + 1)));
  }
  FUZZ_CHECK(error.has_value() == (bad_line != 0));
  if (error) {
    FUZZ_CHECK(error->line == bad_line);
    return 0;
  }
  for (const auto& [name, value] : expected) {
    const auto found = environment.Find(name);
    FUZZ_CHECK(found && *found == value);
    std::u16string lower = name;
    for (char16_t& c : lower)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    FUZZ_CHECK(environment.Find(lower) == found);
  }
  return 0;
}
