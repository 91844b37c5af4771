// The host's reading of event lines: a line is a view into the bytes read when it lies whole
// among them and is kept in the spill buffer when it crosses a read or is cut at the limit; both
// ways answer the same lines.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"
#include "temp_folder.h"

namespace vtx::tools {
namespace {

struct ReadBack {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> lengths;
};

ReadBack ReadAllLines(const std::string& text, std::size_t limit) {
  const test::TempFolder folder("input_file");
  const auto path = folder.path() / "events.jsonl";
  std::ofstream(path, std::ios::binary) << text;
  InputFile file(path.string());
  ReadBack back;
  std::string_view line;
  std::string spill;
  while (file.ReadLine(line, spill, limit)) {
    back.lines.emplace_back(line);
    back.lengths.push_back(file.line_length());
  }
  return back;
}

TEST(InputFile, LinesAsViewsAcrossReadsAndLimits) {
  // The reader takes 64 KiB at a time: this line ends 3 bytes into the second read.
  const std::string crossing(64 * 1024 - 5, 'x');
  const struct {
    const char* what;
    std::string text;
    std::size_t limit;
    std::vector<std::string> lines;
    std::vector<std::uint64_t> lengths;
  } cases[] = {
      {"short lines, an empty one, a carriage return kept, no feed at the end",
       "ab\n\nc\r\nlast",
       100,
       {"ab", "", "c\r", "last"},
       {2, 0, 2, 4}},
      {"a line across two reads",
       "12\n" + crossing + "yyyyy\nz\n",
       1 << 20,
       {"12", crossing + "yyyyy", "z"},
       {2, 64 * 1024, 1}},
      {"a line beyond the limit, cut, its whole length told", "0123456789\nab\n", 4, {"0123", "ab"}, {10, 2}},
      {"a line at the limit, whole", "0123\n", 4, {"0123"}, {4}},
  };
  for (const auto& c : cases) {
    const ReadBack back = ReadAllLines(c.text, c.limit);
    EXPECT_EQ(back.lines, c.lines) << c.what;
    EXPECT_EQ(back.lengths, c.lengths) << c.what;
  }
}

}  // namespace
}  // namespace vtx::tools
