// The ini reader on any bytes, in its three encodings: the UTF-8 text re-encoded as UTF-16
// little- and big-endian must decode to the same text and parse to the same document, the
// conversion in pieces must agree with the conversion in one go, and both with the portable
// codec (the system's conversion here) on the whole text.
#include <string>

#include "config_text/ini_document.h"
#include "config_text/ini_text.h"
#include "fuzz_check.h"
#include "platform/portable/utf_codec.h"

namespace {

// Every section and value, with its path, in map order: two equal documents give equal dumps.
void Dump(const vtx::IniDocument& document, const std::u16string& path, std::u16string& out, std::size_t depth) {
  FUZZ_CHECK(depth <= vtx::IniDocument::kMaxSectionDepth + 1);
  for (const auto& [key, value] : document.values) out += path + u"|" + key + u"=" + value + u"\n";
  for (const auto& [name, section] : document.sections) Dump(section, path + u"[" + name + u"]", out, depth + 1);
}

std::u16string ParseAndDump(std::span<const std::uint8_t> bytes) {
  vtx::IniDocument document;
  document.Parse(bytes);
  std::u16string out;
  Dump(document, u"", out, 0);
  // Lookups by names taken from the file never fail.
  for (const auto& name : document.SectionNames()) (void)document.GetInt(name, 7);
  for (const auto& key : document.KeyNames()) (void)document.GetInt64(key);
  return out;
}

// The whole text at once through the portable codec.
std::u16string Whole(std::span<const std::uint8_t> bytes) {
  std::u16string out(bytes.size(), u'\0');
  const int units =
      vtx::platform::portable::Utf8ToWide(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                          out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(units));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = vtx::fuzz::Bytes(data, size);
  const std::u16string text = vtx::DecodeIniText(bytes);
  const std::u16string dump = ParseAndDump(bytes);

  const bool marked = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
  const bool utf8_mark = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
  // Files of 2 GiB or more go to the system's conversion in pieces; small pieces stand for them
  // here, every size from the shortest up to a few forms long.
  if (!marked) {
    const auto utf8 = utf8_mark ? bytes.subspan(3) : bytes;
    for (std::size_t piece = 4; piece <= 12; ++piece) FUZZ_CHECK(vtx::detail::DecodeUtf8InPieces(utf8, piece) == text);
    FUZZ_CHECK(text == Whole(utf8));
  }
  for (bool big_endian : {false, true}) {
    const std::string wide = vtx::fuzz::Utf16Bytes(text, big_endian);
    FUZZ_CHECK(vtx::DecodeIniText(vtx::fuzz::Bytes(wide)) == text);
    FUZZ_CHECK(ParseAndDump(vtx::fuzz::Bytes(wide)) == dump);
  }
  return 0;
}
